// The prepared data through the program: --prepare reads and checks the data files as a run does
// and writes their image; a run with --data writes every byte the run with the data files
// writes; an image that is not sound stops the run before anything is created.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/cp866_utf8.h"
#include "tests/support/cp866.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::Cp866;
using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

using Files = std::map<std::string, std::string>;

// The data of the runs: entries the rules reach, one with ё, two of one word and class that the
// sort orders, a rule that warns, and a 0x1A that cuts the dictionary short.
const std::string kDictionary = Cp866(
    "кот s cat\r\nкошка s she-cat\r\nёлка s fir\r\nдом s house\r\nдом s home\r\n"
    "брат s brother\r\nа x and\r\n\x1aкит s whale\r\n");
const std::string kRules = Cp866(
    "; a few rules\r\nx......... *ами i......... *а .\r\ni......... *а s......... * .\r\n"
    "x......... *ы s......... * .\r\nx......... *ом s......... * .\r\n"
    "x......... дома s......... house .\r\n");
const std::string kSentence = Cp866("Кошка и кот, коты с братом. Елка у дома, а котами ель. ");
const std::string kCutShort =
    "analyzer: slovarh.txt: reading stopped after line 7 at an end-of-file byte (0x1A), which "
    "more than line ends follow; remove the byte to read them\n";

std::string InEncoding(const std::string& cp866, bool utf8) {
  return utf8 ? common::Utf8String(cp866) : cp866;
}

// Every file of a folder with its bytes.
Files Contents(const TempDir& folder) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), folder.Path()).string();
    files[name] = folder.Read(name);
  }
  return files;
}

class ImageCli : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& arguments) const {
    ProgramRun run;
    run.arguments = arguments;
    run.directory = dir.Path();
    return Execute(ANALYZER_PATH, run);
  }
  // Writes the data files and the text, in CP866 or UTF-8.
  void WriteInputs(bool utf8, const std::string& dictionary = kDictionary) const {
    dir.Write("slovarh.txt", InEncoding(dictionary, utf8));
    dir.Write("pravila.txt", InEncoding(kRules, utf8));
    std::string text;
    while (text.size() < 150000) text += kSentence;
    dir.Write("in.txt", InEncoding(text, utf8));
  }
  // Runs and gives all it wrote: the status, the console, standard error and the files made,
  // which it removes.
  std::string RunAndTake(const std::vector<std::string>& arguments) const {
    const Files before = Contents(dir);
    const ProgramResult result = Run(arguments);
    std::string all = "status " + std::to_string(result.status) + "\nconsole\n" + result.output +
                      "\nerrors\n" + result.errors;
    for (const auto& [name, bytes] : Contents(dir)) {
      if (before.contains(name)) continue;
      all += "\n" + name + "\n" + bytes;
      std::filesystem::remove(dir.PathOf(name));
    }
    return all;
  }
  TempDir dir;
};

// With the data files or with their image, in CP866 and UTF-8, in debug mode and not, with one
// search and four, every output asked for: the same bytes. The image is the same whichever
// encoding its files were read in.
TEST_F(ImageCli, ARunFromTheImageWritesEveryByteOfTheRunFromItsFiles) {
  std::string images[2];
  for (const bool utf8 : {false, true}) {
    WriteInputs(utf8);
    std::vector<std::string> encoding;
    if (utf8) encoding.push_back("--utf8");
    std::vector<std::string> prepare = encoding;
    prepare.push_back("--prepare=ru.img");
    const ProgramResult prepared = Run(prepare);
    ASSERT_EQ(prepared.status, 0) << prepared.output;
    EXPECT_EQ(prepared.output, "n_slov=7\r\nOtsortir. slovarh.\r\nn_pravil=5\r\n");
    EXPECT_EQ(prepared.errors, kCutShort);
    images[utf8] = dir.Read("ru.img");
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--jobs=1"},
                                                    {"--jobs=4"},
                                                    {"--jobs=1", "--quiet"},
                                                    {"--jobs=1", "--guess"},
                                                    {"--jobs=4", "--guess", "--no-report"}}) {
      for (const bool debug : {false, true}) {
        std::vector<std::string> arguments = encoding;
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"--stats", "--table=t.tsv", "--json=w.json",
                                           "--html=p.html", "in.txt", "out.txt"});
        if (debug) arguments.push_back("/otlad");
        const std::string fromFiles = RunAndTake(arguments);
        arguments.push_back("--data=ru.img");
        const std::string fromImage = RunAndTake(arguments);
        std::string words;
        for (const std::string& word : arguments) words += word + " ";
        EXPECT_EQ(fromImage, fromFiles) << words;
        EXPECT_NE(fromFiles.find("p.html"), std::string::npos) << words;
      }
    }
  }
  EXPECT_EQ(images[1], images[0]);
}

// Preparing reads and checks the data as a run does: the same console, standard error and status
// on a stop, and an image before it stays as it was, with nothing left beside it. The remarks on
// the data files come again in every run from the image, where a run with the files makes them.
TEST_F(ImageCli, PreparingChecksTheDataAsARunDoesAndTheImageKeepsItsRemarks) {
  WriteInputs(false);
  ASSERT_EQ(Run({"--prepare=ru.img"}).status, 0);
  const Files prepared = Contents(dir);

  WriteInputs(false, Cp866("кот s cat\r\nкошка s\r\n"));
  const ProgramResult run = Run({"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "slovarh.txt: stroka 2 - net 3 polej !!!\r\n");
  const Files before = Contents(dir);
  const ProgramResult stopped = Run({"--prepare=ru.img"});
  EXPECT_EQ(stopped.status, run.status);
  EXPECT_EQ(stopped.output, run.output);
  EXPECT_EQ(stopped.errors, run.errors);
  EXPECT_EQ(Contents(dir), before);
  EXPECT_EQ(dir.Read("ru.img"), prepared.at("ru.img"));

  // UTF-8 data are read in their own encoding whatever the run's: no remark on them, the same
  // image with --utf8 and without, and the text's remark where a run with the files makes it.
  WriteInputs(true);
  const std::string textRemark =
      "analyzer: in.txt: looks like UTF-8 text; give --utf8 before infile to read it so\n";
  const ProgramResult preparedAsCp866 = Run({"--prepare=sub.img"});
  EXPECT_EQ(preparedAsCp866.status, 0);
  EXPECT_EQ(preparedAsCp866.errors, kCutShort);
  ASSERT_EQ(Run({"--utf8", "--prepare=utf8.img"}).status, 0);
  EXPECT_EQ(dir.Read("utf8.img"), dir.Read("sub.img"));
  const std::string fromFiles = RunAndTake({"in.txt", "out.txt"});
  EXPECT_NE(fromFiles.find(textRemark), std::string::npos);
  EXPECT_EQ(RunAndTake({"--data=sub.img", "in.txt", "out.txt"}), fromFiles);
}

// A run from the image reads standard input and writes standard output as a run with the files
// does; the image itself is a file, which "-" cannot name.
TEST_F(ImageCli, StandardStreamsGoWithTheImageButCannotBeIt) {
  WriteInputs(false);
  ASSERT_EQ(Run({"--prepare=ru.img"}).status, 0);
  const auto piped = [&](std::vector<std::string> arguments) {
    ProgramRun run;
    run.arguments = std::move(arguments);
    run.directory = dir.Path();
    run.input = dir.Read("in.txt");
    return Execute(ANALYZER_PATH, run);
  };
  const ProgramResult fromFiles = piped({"--no-report", "-", "-"});
  const ProgramResult fromImage = piped({"--no-report", "--data=ru.img", "-", "-"});
  EXPECT_EQ(fromFiles.status, 0);
  EXPECT_GT(fromFiles.output.size(), dir.Read("in.txt").size());
  EXPECT_EQ(fromImage.status, fromFiles.status);
  EXPECT_EQ(fromImage.output, fromFiles.output);
  EXPECT_EQ(fromImage.errors, fromFiles.errors);
  for (const std::string word : {"--prepare=-", "--data=-"}) {
    const Files before = Contents(dir);
    const ProgramResult refused = word == "--prepare=-" ? Run({word}) : piped({word, "-", "o"});
    EXPECT_EQ(refused.status, 1) << word;
    EXPECT_EQ(refused.output, "neizw. opcija " + word + " !!!\r\n");
    EXPECT_EQ(refused.errors, "analyzer: " + word +
                                  ": the image is a file, which - (a standard stream) cannot be; "
                                  "name its file\n");
    EXPECT_EQ(Contents(dir), before) << word;
  }
}

// Damaged, cut, grown, foreign and empty images stop with the image's name as given, status 1
// and what is wrong on standard error, before outfile or the report are made.
TEST_F(ImageCli, AnImageThatIsNotSoundStopsBeforeAnythingIsCreated) {
  WriteInputs(false);
  ASSERT_EQ(Run({"--prepare=ru.img"}).status, 0);
  const std::string image = dir.Read("ru.img");
  std::string flipped = image;
  flipped[image.size() / 2] ^= 0x10;
  std::string otherVersion = image;
  otherVersion[16] = '9';
  struct Case {
    const char* name;
    std::string bytes, flaw;
  };
  const Case cases[] = {
      {"a text", kDictionary, "not an image of the analyzer's data: it does not begin as one"},
      {"empty", "", "0 bytes, too short for an image of the data"},
      {"cut", image.substr(0, image.size() - 64),
       "cut short: " + std::to_string(image.size() - 64) + " bytes where its header says " +
           std::to_string(image.size())},
      {"grown", image + "x",
       "grown: " + std::to_string(image.size() + 1) + " bytes where its header says " +
           std::to_string(image.size())},
      {"a byte flipped", flipped, "damaged: its checksum does not match its bytes"},
      {"another analyzer's", otherVersion,
       "prepared by analyzer 9" + std::string(CP_TOOLS_VERSION).substr(1) +
           ", not by this analyzer " CP_TOOLS_VERSION},
  };
  ASSERT_EQ(::mkdir(dir.PathOf("data").c_str(), 0755), 0);
  for (const Case& c : cases) {
    dir.Write("data/bad.img", c.bytes);
    const ProgramResult result = Run({"--data=data/../data/bad.img", "in.txt", "out.txt"});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.output, "data/../data/bad.img: ne obraz dannyh !!!\r\n") << c.name;
    EXPECT_EQ(result.errors,
              "analyzer: data/../data/bad.img: " + c.flaw + "; prepare it again with --prepare\n")
        << c.name;
    EXPECT_FALSE(dir.Exists("out.txt")) << c.name;
    EXPECT_FALSE(dir.Exists("protokol.txt")) << c.name;
  }
}

}  // namespace
