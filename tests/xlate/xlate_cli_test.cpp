// xlate as a user runs it, in a folder of its own; every byte it writes is compared.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "tests/support/posix_only.h"
#include "tests/support/run_program.h"
#include "tests/support/terminal.h"
#include "tests/support/xlate_support.h"

namespace {

using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;
using xlate_testing::ByteRange;
using xlate_testing::Sample;

// The console texts are compared byte for byte, so their line ends are CR LF, while the messages
// on standard error end in LF alone.
const std::string kUsage =
    "Obr.: progr kl`uchi examp1 examp2 infile outfile .\r\n"
    "  Examp* - po tipu:\r\n"
    "  XLATE CR kommentarii ^$^ <proizwol`n. simwoly>;\r\n"
    "  Kl`uchi - po tipu '-c', '-cd' i t.p.;\r\n"
    "  d - debug -> vse neizv. simv. zamen. na '-'\r\n"
    "      i risujutsa tablitsy perekodirovki.\r\n"
    "  c - current dir-ry (inache tabl. ishchet v katal., gde ekzeshnik).\r\n"
    "  n - ne zanos. zapis` w protokol.\r\n";
const std::string kNoDash = "1-j param. ne nach. s '-'.\r\n";
const std::string kPrompt = "ENTER dl`a prodolzh.\r\n";

// Gives each test a new folder with two samples, an input and an empty run log, and runs the
// program there as a separate process. Relative names in the arguments are therefore names in this
// folder.
class XlateCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log must exist before a run, as the program adds records to a log but does not create
    // one.
    dir.Write("log.txt", "");
    // Sample 1 holds "abc", sample 2 "xyz".
    dir.Write("s1.xlt", Sample("abc"));
    // The comment makes this sample differ from the default one, so a test can tell that the whole
    // file was kept, not just its symbols.
    dir.Write("s2.xlt", Sample("xyz", "the other comment"));
    // The 'd' stands in neither sample: it shows what happens to an unknown symbol, which is kept
    // without the key d and becomes '-' with it.
    dir.Write("in.txt", "a-b-c-d\r\n");
  }
  // Each element of arguments reaches the program as one argument, blanks included, since no shell
  // splits them. The last parameter lets a test start a copy of the program from another folder.
  ProgramResult Run(const std::vector<std::string>& arguments, const std::string& input = "",
                    const std::string& program = XLATE_PATH) {
    ProgramRun run;
    run.arguments = arguments;
    run.directory = dir.Path();
    run.input = input;
    // Points the program at this folder's log, so that a run without the key n leaves its record
    // where Log can read it.
    run.environment = {{"XLATE_RUN_LOG", dir.PathOf("log.txt")}};
    return Execute(program, run);
  }
  // The log's records, with the date and time (the first 20 characters, " / " included) cut off.
  std::string Log() {
    std::string records;
    const std::string log = dir.Read("log.txt");
    for (size_t start = 0; start < log.size();) {
      const size_t end = log.find("\r\n", start);
      EXPECT_NE(end, std::string::npos);
      // The length runs to end + 2, so each record keeps its CR LF and the expected strings can
      // show where one record stops and the next begins.
      records += log.substr(start + 20, end + 2 - start - 20);
      start = end + 2;
    }
    return records;
  }
  TempDir dir;
};

// The symbols pair up by place in the two samples: a, b, c become x, y, z, and the rest, the line
// end included, passes unchanged. The key n keeps the log empty although the file is there to be
// written.
TEST_F(XlateCli, ConvertsThroughTheSamples) {
  const ProgramResult run = Run({"-cn", "s1.xlt", "s2.xlt", "in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(dir.Read("out.txt"), "x-y-z-d\r\n");
  EXPECT_EQ(dir.Read("log.txt"), "");
}

TEST_F(XlateCli, WrongArgumentCountsGiveTheUsageAndNoRecord) {
  struct Case {
    std::vector<std::string> arguments;
    std::string given;
  };
  const Case cases[] = {
      {{}, "0 were"},
      {{"-c", "s1.xlt", "s2.xlt", "in.txt"}, "4 were"},
      {{"-c", "s1.xlt", "s2.xlt", "in.txt", "out.txt", "more"}, "6 were"},
      // One argument is one word, blanks and all.
      {{"-cn s1.xlt s2.xlt in.txt out.txt"}, "1 was"},
  };
  for (const Case& c : cases) {
    const ProgramResult run = Run(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, kUsage);
    EXPECT_EQ(run.errors,
              "xlate: 5 arguments are wanted: keys, examp1, examp2, infile and outfile; " +
                  c.given + " given (a name with blanks is one argument)\n");
  }
  // The log and out.txt are checked once for all the cases, since a record or an output from any
  // of them would still be here.
  EXPECT_EQ(dir.Read("log.txt"), "");
  EXPECT_FALSE(dir.Exists("out.txt"));
  // A request for help shows the same usage as a wrong count, but with status 0 and nothing on
  // standard error.
  for (const char* help : {"--help", "-h", "/?"}) {
    const ProgramResult run = Run({help});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kUsage);
    EXPECT_EQ(run.errors, "");
  }
}

TEST_F(XlateCli, ANameWithBlanksIsOneArgumentAndBlankArgumentsArePassedOver) {
  // A file that bears the first word of both names: if a name were split at its blank, "my" would
  // be read or overwritten, and the checks on it and on out.txt would show it.
  dir.Write("my", "abc");
  dir.Write("my in.txt", "cab");
  // Six arguments are given, but the one of a blank and a tab is dropped before the count, so five
  // remain. The record below leaves it out as well.
  const ProgramResult run = Run({"-c", "s1.xlt", " \t", "s2.xlt", "my in.txt", "my out.txt"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Read("my out.txt"), "zxy");
  EXPECT_EQ(dir.Read("my"), "abc");
  EXPECT_FALSE(dir.Exists("out.txt"));
  EXPECT_EQ(Log(), "xlate -c s1.xlt s2.xlt my in.txt my out.txt \r\n")
      << "the record lists the arguments as given, one blank between them";
}

// Names with Cyrillic letters and blanks reach the system whole, to a new file and in place, and
// stand in the record as they were given.
TEST_F(XlateCli, NamesWithCyrillicLettersAndBlanks) {
  dir.Write("мой файл.txt", "cab");
  EXPECT_EQ(Run({"-c", "s1.xlt", "s2.xlt", "мой файл.txt", "новый файл.txt"}).status, 0);
  EXPECT_EQ(dir.Read("новый файл.txt"), "zxy");
  // The same name twice asks for a conversion in place; the file goes from "cab" to "zxy".
  EXPECT_EQ(Run({"-c", "s1.xlt", "s2.xlt", "мой файл.txt", "мой файл.txt"}).status, 0);
  EXPECT_EQ(dir.Read("мой файл.txt"), "zxy") << "in place";
  EXPECT_EQ(testing_support::FilesIn(dir.Path()),
            (std::vector<std::string>{"in.txt", "log.txt", "s1.xlt", "s2.xlt", "мой файл.txt",
                                      "новый файл.txt"}))
      << "no temporary file left";
  EXPECT_EQ(Log(),
            "xlate -c s1.xlt s2.xlt мой файл.txt новый файл.txt \r\n"
            "xlate -c s1.xlt s2.xlt мой файл.txt мой файл.txt \r\n");
}

TEST_F(XlateCli, AFirstArgumentWithoutTheDash) {
  ProgramResult run = Run({"c", "s1.xlt", "s2.xlt", "in.txt", "out.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kNoDash);
  EXPECT_EQ(run.errors, "xlate: c: the keys come first and begin with '-', as in -c or -cn\n");
  EXPECT_EQ(Log(), "xlate c s1.xlt s2.xlt in.txt out.txt \r\n") << "the record comes first";

  // A dash further on does not make this a list of keys, so the run stops as above. The 'n' still
  // counts, which is why the log holds just the record of the first run.
  run = Run({"cn-", "s1.xlt", "s2.xlt", "in.txt", "out.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kNoDash);
  EXPECT_EQ(Log(), "xlate c s1.xlt s2.xlt in.txt out.txt \r\n") << "no second record";
  EXPECT_FALSE(dir.Exists("out.txt"));
}

TEST_F(XlateCli, TheRecordHoldsTheDateTimeAndTheWholeCommandLine) {
  // The record holds the time to the minute, and the minute can turn while the program runs, so
  // the times on both sides of the run are accepted.
  const std::time_t before = std::time(nullptr);
  // These keys are 14 characters long, and the record must hold them whole although keys are read
  // from the first ten only.
  const ProgramResult run = Run({"-cxyzxyzxyzxyz", "s1.xlt", "s2.xlt", "in.txt", "out.txt"});
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(run.status, 0);
  const auto recordAt = [](std::time_t when) {
    const std::tm local = *std::localtime(&when);
    char text[64];
    // Fields are padded with blanks, not zeros: 7 May 2024 at 9:05 gives "2024, 5, 7,  9: 5 / ",
    // the 20 characters that Log cuts off.
    std::snprintf(text, sizeof text, "%4d,%2d,%2d, %2d:%2d / ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return std::string(text) + "xlate -cxyzxyzxyzxyz s1.xlt s2.xlt in.txt out.txt \r\n";
  };
  const std::string log = dir.Read("log.txt");
  EXPECT_TRUE(log == recordAt(before) || log == recordAt(after)) << log;
}

TEST_F(XlateCli, RunLogFileRules) {
  const std::vector<std::string> arguments = {"-c", "s1.xlt", "s2.xlt", "in.txt", "out.txt"};
  const std::string record = "xlate -c s1.xlt s2.xlt in.txt out.txt \r\n";
  // 0x1A is the end-of-file mark of old DOS text files. A record put after it would lie beyond the
  // end for programs that honour the mark.
  dir.Write("log.txt", std::string("old\r\n") + "\x1a");
  EXPECT_EQ(Run(arguments).status, 0);
  EXPECT_EQ(dir.Read("log.txt").substr(0, 5), "old\r\n");
  // 5 bytes of the old line and 20 of date and time are skipped. If the mark were still there, the
  // rest would be shifted by one byte and differ.
  EXPECT_EQ(dir.Read("log.txt").substr(5 + 20), record) << "the record replaces the 0x1A";

  std::filesystem::permissions(dir.PathOf("log.txt"), std::filesystem::perms(0444));
  const std::string kept = dir.Read("log.txt");
  EXPECT_EQ(Run(arguments).status, 0);
  EXPECT_EQ(dir.Read("log.txt"), kept) << "a read-only log is passed over";

  // Windows removes no read-only file.
  std::filesystem::permissions(dir.PathOf("log.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  // With no log at all the run must still succeed and say nothing, so logging cannot stop a
  // conversion.
  std::filesystem::remove(dir.PathOf("log.txt"));
  const ProgramResult run = Run(arguments);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(dir.Exists("log.txt")) << "the log is never created";
}

TEST_F(XlateCli, TheDashAloneTakesTheSamplesFromTheProgramsDirectory) {
  // The build puts the shipped samples beside the binary; none of them is in the current folder.
  dir.Write("in.txt", "\x80\xa0\xe0\xf0\xf1 abc\r\n");
  // Without the key c the samples are looked for beside the program, so this run would fail if the
  // current folder were searched instead.
  const ProgramResult run = Run({"-", "cp866.xlt", "cp1251.xlt", "in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  // The Cyrillic bytes move from CP866 to CP1251, for example 0x80 to 0xC0 and 0xF1 to 0xB8, while
  // the blank, the Latin letters and the line end stay.
  EXPECT_EQ(dir.Read("out.txt"), "\xc0\xe0\xf0\xa8\xb8 abc\r\n");
  EXPECT_EQ(Log(), "xlate - cp866.xlt cp1251.xlt in.txt out.txt \r\n");
}

TEST_F(XlateCli, TheProgramsDirectoryComesBeforeAFullPathToo) {
  SKIP_WITHOUT_POSIX("a copy of the program made executable by its permission bits");
  // A copy of the program in bin/; "bin/" + "/<dir>/s1.xlt" names bin/<dir>/s1.xlt.
  ASSERT_TRUE(std::filesystem::create_directories(dir.PathOf("bin") + dir.Path()));
  std::filesystem::copy_file(XLATE_PATH, dir.PathOf("bin/xlate"));
  std::filesystem::permissions(dir.PathOf("bin/xlate"), std::filesystem::perms(0755));
  dir.Write("bin" + dir.Path() + "/s1.xlt", Sample("abc"));
  dir.Write("bin" + dir.Path() + "/s2.xlt", Sample("ABC"));
  const ProgramResult run =
      Run({"-n", dir.PathOf("s1.xlt"), dir.PathOf("s2.xlt"), "in.txt", "out.txt"}, "",
          dir.PathOf("bin/xlate"));
  EXPECT_EQ(run.status, 0) << run.output;
  // The samples below bin turn a into A, those at the full paths themselves turn a into x. The
  // capitals therefore prove which pair was read.
  EXPECT_EQ(dir.Read("out.txt"), "A-B-C-d\r\n");
}

// A sample path is used whole: one of 84 characters used the file named by its first 80.
TEST_F(XlateCli, ALongSampleNameIsUsedWhole) {
  const std::string name = std::string(80, 's') + ".xlt";
  dir.Write(name, Sample("abc"));
  // A second sample under the shortened name, with other symbols: if the name were cut at 80
  // characters this file would be found, and the output would not be x-y-z.
  dir.Write(name.substr(0, 80), Sample("zzz"));
  const ProgramResult run = Run({"-cn", name, "s2.xlt", "in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Read("out.txt"), "x-y-z-d\r\n");
}

#ifndef _WIN32  // folders reached through their descriptors
// A chain of folders deeper than the system's limit for a path, below a test folder; its files
// are reached a folder at a time.
class DeepFolder {
 public:
  // Builds the chain from the base down, each folder made and opened relative to the descriptor of
  // the one above, so no call is given a path over the limit. With a limit of 4096 and a base of
  // 20 characters, each level adds 251: 16 levels give 4036, so a 17th is made and the path ends
  // at 4287.
  explicit DeepFolder(const std::string& base) : path_(base) {
    folders_.push_back(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (path_.size() <= PATH_MAX) {
      // 250 characters stay below the usual limit of 255 for one name, so it is the whole path
      // that is too long and not a part of it.
      const std::string name(250, static_cast<char>('a' + folders_.size() % 26));
      EXPECT_EQ(::mkdirat(folders_.back(), name.c_str(), 0755), 0);
      folders_.push_back(::openat(folders_.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
      names_.push_back(name);
      path_ += "/" + name;
    }
  }
  // The folders are removed from the deepest up, as the path of none can be given whole.
  ~DeepFolder() {
    for (const std::string& file : FilesInDeepest()) ::unlinkat(folders_.back(), file.c_str(), 0);
    // folders_ has one element more than names_, the base: names_[level - 1] is the name of
    // folders_[level] within folders_[level - 1]. Going down from the last level leaves each
    // folder without a subfolder when its turn comes.
    for (size_t level = names_.size(); level > 0; --level) {
      ::close(folders_[level]);
      ::unlinkat(folders_[level - 1], names_[level - 1].c_str(), AT_REMOVEDIR);
    }
    ::close(folders_.front());
  }
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    const int fd = ::openat(folders_.back(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  // Returns an empty string if the file cannot be opened, so a missing file shows up as a
  // difference in the caller's comparison.
  std::string Read(const std::string& name) const {
    const int fd = ::openat(folders_.back(), name.c_str(), O_RDONLY);
    std::string bytes;
    char chunk[4096];
    for (ssize_t got; fd >= 0 && (got = ::read(fd, chunk, sizeof chunk)) > 0;)
      bytes.append(chunk, got);
    if (fd >= 0) ::close(fd);
    return bytes;
  }
  std::vector<std::string> FilesInDeepest() const {
    std::vector<std::string> names;
    // closedir also closes the descriptor that fdopendir was given, so it gets a duplicate and the
    // one in folders_ stays open for later calls.
    DIR* const folder = ::fdopendir(::dup(folders_.back()));
    for (const dirent* entry; folder != nullptr && (entry = ::readdir(folder)) != nullptr;) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    if (folder != nullptr) ::closedir(folder);
    // readdir gives names in no set order; sorted, they can be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
  std::vector<int> folders_;  // the base, then each folder of the chain, open
  std::vector<std::string> names_;
};

// In place in a folder deeper than the path limit failed where a plain folder works.
#endif

TEST_F(XlateCli, InPlaceInAFolderDeeperThanThePathLimit) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder deeper than the path limit, made through descriptors";
#else
  // Declared inside the test, so it is destroyed before the fixture's folder, in which its chain
  // lies.
  const DeepFolder deep(dir.Path());
  deep.Write("s1.xlt", Sample("abc"));
  deep.Write("s2.xlt", Sample("xyz"));
  deep.Write("in.txt", "a-b-c-d\r\n");
  ProgramRun run;
  run.arguments = {"-cn", "s1.xlt", "s2.xlt", "in.txt", "in.txt"};
  run.directory = deep.Path();
  const ProgramResult result = Execute(XLATE_PATH, run);
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(deep.Read("in.txt"), "x-y-z-d\r\n");
  // The exact list shows that the conversion in place left no temporary file beside the input.
  EXPECT_EQ(deep.FilesInDeepest(), (std::vector<std::string>{"in.txt", "s1.xlt", "s2.xlt"}));
#endif
}

TEST_F(XlateCli, KeysAreReadFromTheFirstTenCharactersOnlyAndAreCaseSensitive) {
  // "d" at position 11: no debug mode, so no display and "d" stays "d".
  ProgramResult run = Run({"-cxxxxxxxxd", "s1.xlt", "s2.xlt", "in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(dir.Read("out.txt"), "x-y-z-d\r\n");
  EXPECT_EQ(Log(), "xlate -cxxxxxxxxd s1.xlt s2.xlt in.txt out.txt \r\n");

  // "n" at position 11 still counts: the whole argument is searched for it.
  dir.Write("log.txt", "");
  run = Run({"-cxxxxxxxxn", "s1.xlt", "s2.xlt", "in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("log.txt"), "");

  // Upper-case letters do nothing: the samples are looked for beside the program, there is no
  // display, and the run has its record.
  run = Run({"-CDN", "s1.xlt", "s2.xlt", "in.txt", "out2.txt"});
  EXPECT_EQ(run.status, 2);
  // The exit status is the number of the runtime error, here 2 for error 002, a file that is not
  // found.
  EXPECT_EQ(run.output, "Runtime error 002 at 2002:0010.\r\n");
  // The record is there although the run failed: it is written before the samples are opened.
  EXPECT_EQ(Log(), "xlate -CDN s1.xlt s2.xlt in.txt out2.txt \r\n");
  EXPECT_FALSE(dir.Exists("out2.txt"));
}

// What debug mode shows of the tables of s1.xlt ("abc") and s2.xlt ("xyz").
std::string DisplayOfTheSamples() {
  // Builds 14 rows of 16 bytes, from 32 to 255, with an empty line before byte 128. Each row shows
  // the bytes themselves, the table from sample 1 to sample 2, then the table back.
  std::string display = "\r\n";
  for (int row = 2; row <= 15; ++row) {
    if (row == 8) display += "\r\n";
    std::string forward = ByteRange(16 * row, 16 * row + 15), back = forward;
    for (int j = 0; j < 16; ++j) {
      const int value = 16 * row + j;
      // Every byte above the blank starts as '-', the mark of an unknown symbol, and the next two
      // lines then put in the known ones; in another order the dashes would wipe them out. In row
      // 6 the forward part becomes "-xyz" and twelve dashes, in row 7 the back part has "abc" from
      // index 8.
      if (value > 32) forward[j] = back[j] = '-';
      if (value >= 'a' && value <= 'c') forward[j] = static_cast<char>(value - 'a' + 'x');
      if (value >= 'x' && value <= 'z') back[j] = static_cast<char>(value - 'x' + 'a');
    }
    display += ByteRange(16 * row, 16 * row + 15) + "  " + forward + "  " + back + "\r\n";
  }
  return display + "\r\n";
}

TEST_F(XlateCli, DebugModeShowsTheTablesAndWaitsForALine) {
  // The line end given as input answers the prompt, which is the last thing shown on the console.
  const ProgramResult run = Run({"-cd", "s1.xlt", "s2.xlt", "in.txt", "out.txt"}, "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, DisplayOfTheSamples() + kPrompt);
  EXPECT_EQ(dir.Read("out.txt"), "x-y-z--\r\n") << "d is unknown, so it becomes -";
  EXPECT_EQ(Log(), "xlate -cd s1.xlt s2.xlt in.txt out.txt \r\n");
}

TEST_F(XlateCli, SampleFaults) {
  // Writes the given text as sample 1 while s2.xlt stays good, so the fault comes from bad.xlt or
  // from how the two compare.
  const auto runWith = [&](const std::string& sample1) {
    dir.Write("bad.xlt", sample1);
    return Run({"-cn", "bad.xlt", "s2.xlt", "in.txt", "out.txt"});
  };
  // The console line and the status tell the kind of fault: a wrong form gives 1, a file that ends
  // too soon gives 100, the number in its message. The text on standard error names the file and
  // the reason.
  struct Case {
    std::string sample, output;
    int status;
    std::string errors;  // what follows "xlate: "
  };
  const Case cases[] = {
      {"XLATE\n^$^\r\nabc", "Net XLATE !!!\r\n", 1,
       "bad.xlt: the first line is not XLATE ended by CR LF (a file with Unix line ends?)"},
      {"xlate\r\n^$^\r\nabc", "Net XLATE !!!\r\n", 1,
       "bad.xlt: the first line is not XLATE ended by CR LF, as every sample begins"},
      {"XLATE\r\ncomment\r\n^$^\r\n", "Net ^$^ !!!\r\n", 1,
       "bad.xlt: nothing follows the marker ^$^ on line 3; the symbols come after it"},
      {"XLATE\r\n^$^\nabc", "Net ^$^ !!!\r\n", 1,
       "bad.xlt: the marker ^$^ on line 2 ends in LF alone, not CR LF (a file with Unix line "
       "ends?)"},
      {"XLATE", "Runtime error 100 at 2002:0030.\r\n", 100,
       "bad.xlt: the file ends within its first line, XLATE and CR LF"},
      {"XLATE\r\n", "Runtime error 100 at 2002:0030.\r\n", 100,
       "bad.xlt: the file ends after its first line; the marker ^$^ and the symbols follow that "
       "line"},
      {Sample("abcd"), "Runtime error 100 at 2003:0030.\r\n", 100,
       "s2.xlt: it holds fewer symbols than bad.xlt; the two samples hold the same symbols, one "
       "for one"},
  };
  for (const Case& c : cases) {
    const ProgramResult run = runWith(c.sample);
    EXPECT_EQ(run.output, c.output) << c.sample;
    EXPECT_EQ(run.status, c.status) << c.sample;
    EXPECT_EQ(run.errors, "xlate: " + c.errors + "\n") << c.sample;
    // A fault in a sample is found before the output is opened, so none of the cases may leave a
    // file behind.
    EXPECT_FALSE(dir.Exists("out.txt"));
  }
  const ProgramResult run = Run({"-cn", "s1.xlt", "none.xlt", "in.txt", "out.txt"});
  EXPECT_EQ(run.status, 2);
  // A missing second sample has 2003 in its message, where a missing first one has 2002 in the
  // test of the keys above.
  EXPECT_EQ(run.output, "Runtime error 002 at 2003:0010.\r\n");
}

// The output is never a sample: converting over one destroyed it. The run stops once both are
// read, after its record, and writes nothing.
TEST_F(XlateCli, AnOutputThatIsASampleIsRefused) {
  SKIP_WITHOUT_POSIX("symbolic links");
  // The target is relative to the link's own folder, so the link leads to the sample in the test
  // folder.
  std::filesystem::create_symlink("s2.xlt", dir.PathOf("link.xlt"));
  struct Case {
    std::vector<std::string> arguments;
    std::string sample;  // as the run names it
  };
  // The output is the sample under its own name, with "./" before it and through a link, so
  // comparing names would not be enough. The message gives the sample's name as an argument, not
  // the output's.
  const Case cases[] = {
      {{"-c", "s1.xlt", "s2.xlt", "in.txt", "s2.xlt"}, "s2.xlt"},
      {{"-c", "s1.xlt", "s2.xlt", "in.txt", "./s1.xlt"}, "s1.xlt"},
      {{"-cd", "s1.xlt", "s2.xlt", "s1.xlt", "link.xlt"}, "s2.xlt"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that a record found afterwards belongs to this run.
    dir.Write("log.txt", "");
    const ProgramResult run = Run(c.arguments, "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "outfile = " + c.sample + " !!!\r\n") << "no display either";
    EXPECT_EQ(run.errors, "xlate: " + c.sample +
                              ": outfile is this sample, which the conversion would overwrite; "
                              "give another outfile\n");
    // Both samples must be whole after each case, whichever of them was named as the output.
    EXPECT_EQ(dir.Read("s1.xlt"), Sample("abc"));
    EXPECT_EQ(dir.Read("s2.xlt"), Sample("xyz", "the other comment"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.PathOf("link.xlt")));
    EXPECT_NE(Log(), "") << "the record comes first";
  }

  // The sample as the run found it: beside a copy of the program.
  ASSERT_TRUE(std::filesystem::create_directory(dir.PathOf("bin")));
  std::filesystem::copy_file(XLATE_PATH, dir.PathOf("bin/xlate"));
  std::filesystem::permissions(dir.PathOf("bin/xlate"), std::filesystem::perms(0755));
  // Without the key c these two are the samples in use, not the ones in the current folder. The
  // output bin/s2.xlt is thus a sample even though the argument for sample 2 is just s2.xlt, and
  // the message gives the full path.
  dir.Write("bin/s1.xlt", Sample("abc"));
  dir.Write("bin/s2.xlt", Sample("ABC"));
  const ProgramResult run =
      Run({"-n", "s1.xlt", "s2.xlt", "in.txt", "bin/s2.xlt"}, "", dir.PathOf("bin/xlate"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "outfile = " + dir.PathOf("bin/s2.xlt") + " !!!\r\n");
  EXPECT_EQ(dir.Read("bin/s2.xlt"), Sample("ABC"));
}

// Keys that mean nothing are passed over as before, but said to be.
TEST_F(XlateCli, LettersThatAreNoKeysAreToldAndPassedOver) {
  struct Case {
    std::string keys, errors;
  };
  // Each unknown character is told once, in the order it first appears: "-zcNnz" reports 'z' and
  // 'N', not 'z' twice. A second dash and capital letters count as unknown, and the wording
  // changes for one, two or more of them.
  const Case cases[] = {
      {"-cn", ""},
      {"-cnz", "xlate: -cnz: 'z' is not a key and is passed over; the keys are c, d and n\n"},
      {"-zcNnz",
       "xlate: -zcNnz: 'z' and 'N' are not keys and are passed over; the keys are c, d and n\n"},
      {"-c-nD",
       "xlate: -c-nD: '-' and 'D' are not keys and are passed over; the keys are c, d "
       "and n\n"},
      {"-cnabe",
       "xlate: -cnabe: 'a', 'b' and 'e' are not keys and are passed over; the keys are "
       "c, d and n\n"},
  };
  for (const Case& c : cases) {
    // Removed first, so that the output compared below cannot be left from the case before.
    std::filesystem::remove(dir.PathOf("out.txt"));
    const ProgramResult run = Run({c.keys, "s1.xlt", "s2.xlt", "in.txt", "out.txt"});
    EXPECT_EQ(run.status, 0) << c.keys;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(dir.Read("out.txt"), "x-y-z-d\r\n") << c.keys;
  }
}

TEST_F(XlateCli, ConversionOfFiles) {
  // Every byte value through a known table: v becomes 255 - v.
  std::string reversed;
  // The byte at place v of this string is 255 - v; paired with all bytes in rising order, it makes
  // the table.
  for (int value = 255; value >= 0; --value) reversed += static_cast<char>(value);
  dir.Write("all1.xlt", Sample(ByteRange(0, 255)));
  dir.Write("all2.xlt", Sample(reversed));
  const std::string input = ByteRange(0, 255) + ByteRange(0, 255);
  const auto convert = [&](const std::string& in, const std::string& out) {
    return Run({"-cn", "all1.xlt", "all2.xlt", in, out});
  };
  // An empty file, 10000 bytes and one byte more: a last byte lost or a block written twice would
  // change the result.
  for (size_t size : {0u, 10000u, 10001u}) {
    std::string text;
    for (size_t i = 0; i < size; ++i) text += static_cast<char>(i % 256);
    dir.Write("sized.bin", text);
    // The old output is longer than any of the new ones, so bytes left from it would show if the
    // file were not cut to its new length.
    dir.Write("sized.out", std::string(30000, '#'));
    EXPECT_EQ(convert("sized.bin", "sized.out").status, 0);
    std::string expected = text;
    for (char& byte : expected) byte = static_cast<char>(255 - static_cast<unsigned char>(byte));
    EXPECT_EQ(dir.Read("sized.out"), expected) << size;
  }
  dir.Write("all.bin", input);
  EXPECT_EQ(convert("all.bin", "all.out").status, 0);
  EXPECT_EQ(dir.Read("all.out"), reversed + reversed);

  // The same file as input and output.
  EXPECT_EQ(convert("all.bin", "./all.bin").status, 0);
  // The table undoes itself, as 255 - (255 - v) is v, so a second pass would bring the input back.
  // This result proves exactly one pass, although "./" makes the two names differ.
  EXPECT_EQ(dir.Read("all.bin"), reversed + reversed);

  // The input is opened before the output is made, so a missing input must not leave an empty
  // new.out.
  ProgramResult run = convert("missing.bin", "new.out");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "Runtime error 002 at 2004:0010.\r\n");
  EXPECT_FALSE(dir.Exists("new.out"));

  run = convert("all.bin", "nodir/new.out");
  // Here the folder of the output is missing, not the file, which is error 3; the message has 2005
  // for the output where it had 2004 for the input.
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, "Runtime error 003 at 2005:0020.\r\n");
}

// Tells whether a conversion has left its work file in the folder, by the prefix of its name; it
// serves the tests of special files and of the standard streams.
bool HoldsATemporaryFile(const std::string& folder) {
  const std::vector<std::string> names = testing_support::FilesIn(folder);
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& name) { return name.starts_with(".xlate-"); });
}

// Named twice, anything but a regular file is read and written as two streams. In place once left
// a regular file where a device or a FIFO stood, and failed on a terminal.
TEST_F(XlateCli, ADeviceAFifoOrATerminalNamedTwiceIsReadAndWrittenAsTwoStreams) {
#ifdef _WIN32
  GTEST_SKIP() << "device nodes, FIFOs, terminals and signals";
#else
  // Gives the type bits of a name without following a symbolic link, so a device or FIFO replaced
  // by another kind of file is noticed.
  const auto kindOf = [&](const std::string& name) {
    struct stat info;
    EXPECT_EQ(::lstat(dir.PathOf(name).c_str(), &info), 0) << name;
    return info.st_mode & S_IFMT;
  };
  // Making a device node usually needs special rights; where it fails, this part is passed over
  // and the test goes on. Numbers 1 and 3 are the null device on Linux, whose input ends at once,
  // so the run stops by itself.
  if (::mknod(dir.PathOf("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    const ProgramResult run = Run({"-cn", "s1.xlt", "s2.xlt", "null", "null"});
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(kindOf("null"), static_cast<unsigned>(S_IFCHR)) << "still the device";
  }

  // Read and written at once, a FIFO feeds itself and never ends: SIGTERM ends the run.
  ASSERT_EQ(::mkfifo(dir.PathOf("fifo").c_str(), 0644), 0);
  ProgramRun run;
  run.arguments = {"-cn", "s1.xlt", "s2.xlt", "fifo", "fifo"};
  run.directory = dir.Path();
  // Called while the program runs. It waits until the program reads the FIFO, as otherwise the
  // signal could come before the conversion has begun and prove nothing.
  run.whileRunning = [&](int pid) {
    const int fd = testing_support::OpenWhenTheProgramReads(dir.PathOf("fifo"), pid);
    ASSERT_GE(fd, 0) << "the program ended before reading the FIFO";
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    ::kill(pid, SIGTERM);
  };
  const ProgramResult fifo = Execute(XLATE_PATH, run);
  // A run ended by a signal is reported as 128 plus its number, as shells do: 143 for SIGTERM.
  EXPECT_EQ(fifo.status, 128 + SIGTERM) << fifo.output << fifo.errors;
  EXPECT_EQ(kindOf("fifo"), static_cast<unsigned>(S_IFIFO)) << "still the FIFO";
  EXPECT_FALSE(HoldsATemporaryFile(dir.Path()));

  // A run at a terminal that converts what is typed onto the screen.
  const testing_support::Terminal terminal;
  // The device and FIFO checks have already run by now; only the terminal part is left out.
  if (!terminal.Ready()) GTEST_SKIP() << "no pseudo-terminal";
  terminal.Type("abc\n\x04");  // a line, then the end of the input
  ProgramRun atTerminal;
  // Two different names that lead to the same terminal, so the program has to recognise it by the
  // open file and not by its name.
  atTerminal.arguments = {"-cn", "s1.xlt", "s2.xlt", "/dev/stdin", "/dev/stdout"};
  atTerminal.directory = dir.Path();
  atTerminal.inputPath = atTerminal.outputPath = terminal.Name();
  const ProgramResult typed = Execute(XLATE_PATH, atTerminal);
  EXPECT_EQ(typed.status, 0) << typed.errors;
  EXPECT_EQ(terminal.Shown(), "xyz\n");
#endif
}

// Input "-" is standard input, output "-" standard output, which then holds the converted bytes
// alone while the console goes to standard error; standard input and output are compared with the
// other files by the files they are open on.
TEST_F(XlateCli, TheStandardStreamsStandForTheInputAndTheOutput) {
  SKIP_WITHOUT_POSIX("the redirections are made by /bin/sh");
  // If the argument "-" were taken as a file name, this file's "abc" would be converted instead of
  // standard input. The case with "./-" does read it.
  dir.Write("-", "abc");
  const std::string sample2 = dir.Read("s2.xlt");
  const std::string inputAsOutput =
      ": standard output is this input's file, which the conversion would write as it reads it; "
      "name the file as outfile to convert it in place\n";
  // One run with its redirections and all that it may change. "(none)" as outfile means that
  // out.txt must not exist, and infile keeps its default unless the run converts in.txt itself.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string redirection;  // of standard input and output, in a shell's words
    std::string input;        // standard input, where no redirection gives it
    int status;
    std::string console, errors;
    std::string outfile, infile = "a-b-c-d\r\n";  // what out.txt and in.txt hold after the run
  };
  // The first cases convert, alone or with the display, which moves to standard error when
  // standard output carries the text. The later ones must stop: appending to the input would feed
  // the conversion its own output, and appending to a sample would spoil it.
  const Case cases[] = {
      {"input", {"-cn", "s1.xlt", "s2.xlt", "-", "out.txt"}, "", "b-a\r\n", 0, "", "", "y-x\r\n"},
      {"output",
       {"-cn", "s1.xlt", "s2.xlt", "in.txt", "-"},
       "",
       "",
       0,
       "x-y-z-d\r\n",
       "",
       "(none)"},
      {"both", {"-cn", "s1.xlt", "s2.xlt", "-", "-"}, "", "cab", 0, "zxy", "", "(none)"},
      {"the display beside standard output",
       {"-cd", "s1.xlt", "s2.xlt", "in.txt", "-"},
       "",
       "\n",
       0,
       "x-y-z--\r\n",
       DisplayOfTheSamples() + kPrompt,
       "(none)"},
      {"no wait for Enter where standard input is the text",
       {"-cd", "s1.xlt", "s2.xlt", "-", "out.txt"},
       "",
       "a-b\r\n",
       0,
       DisplayOfTheSamples(),
       "",
       "x-y\r\n"},
      {"standard input's file named as outfile is converted in place",
       {"-cn", "s1.xlt", "s2.xlt", "-", "in.txt"},
       "< in.txt",
       "",
       0,
       "",
       "",
       "(none)",
       "x-y-z-d\r\n"},
      {"a file named -", {"-cn", "s1.xlt", "s2.xlt", "./-", "out.txt"}, "", "", 0, "", "", "xyz"},
      {"standard output appending to the input",
       {"-cn", "s1.xlt", "s2.xlt", "in.txt", "-"},
       ">> in.txt",
       "",
       1,
       "",
       "outfile = in.txt !!!\r\nxlate: in.txt" + inputAsOutput,
       "(none)"},
      {"standard output appending to standard input's file",
       {"-cn", "s1.xlt", "s2.xlt", "-", "-"},
       "< in.txt >> in.txt",
       "",
       1,
       "",
       "outfile = - !!!\r\nxlate: -" + inputAsOutput,
       "(none)"},
      {"standard output appending to a sample",
       {"-cn", "s1.xlt", "s2.xlt", "in.txt", "-"},
       ">> s2.xlt",
       "",
       1,
       "",
       "outfile = s2.xlt !!!\r\nxlate: s2.xlt: outfile is this sample, which the conversion would "
       "overwrite; give another outfile\n",
       "(none)"},
      {"a stop before the conversion",
       {"c", "s1.xlt", "s2.xlt", "in.txt", "-"},
       "",
       "",
       1,
       "",
       kNoDash + "xlate: c: the keys come first and begin with '-', as in -c or -cn\n",
       "(none)"},
      {"standard output on a full disk",
       {"-cn", "s1.xlt", "s2.xlt", "in.txt", "-"},
       "> /dev/full",
       "",
       101,
       "",
       "Runtime error 101 at 2005:0040.\r\nxlate: -: No space left on device\n",
       "(none)"},
  };
  for (const Case& c : cases) {
    // Restored for each case, because the conversion in place changes it and a shell redirection
    // may read or append to it.
    dir.Write("in.txt", "a-b-c-d\r\n");
    std::filesystem::remove(dir.PathOf("out.txt"));
    ProgramRun run;
    // The shell gets the program as $0 and the case's arguments as "$@", quoted so that each stays
    // one word; only the redirection is read as shell text. With exec the program takes the
    // shell's place, and its status is what Execute returns.
    run.arguments = {"-c", "exec \"$0\" \"$@\" " + c.redirection, XLATE_PATH};
    run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
    run.directory = dir.Path();
    run.input = c.input;
    run.environment = {{"XLATE_RUN_LOG", dir.PathOf("log.txt")}};
    const ProgramResult result = Execute("/bin/sh", run);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.output, c.console) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
    EXPECT_EQ(dir.Exists("out.txt") ? dir.Read("out.txt") : "(none)", c.outfile) << c.name;
    EXPECT_EQ(dir.Read("in.txt"), c.infile) << c.name;
    // The case that appends to s2.xlt opens it for writing in the shell, so its bytes are compared
    // to show that the program wrote nothing there.
    EXPECT_EQ(dir.Read("s2.xlt"), sample2) << c.name;
    EXPECT_FALSE(HoldsATemporaryFile(dir.Path())) << c.name;
  }
  // The record names the streams as the command line does.
  dir.Write("log.txt", "");
  EXPECT_EQ(Run({"-c", "s1.xlt", "s2.xlt", "-", "-"}, "abc").output, "xyz");
  EXPECT_EQ(Log(), "xlate -c s1.xlt s2.xlt - - \r\n");
}

// Standard input and output on one terminal are two streams: what is typed is converted onto the
// screen.
TEST_F(XlateCli, BothStandardStreamsAtATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "a terminal opened by its name";
#else
  const testing_support::Terminal terminal;
  if (!terminal.Ready()) GTEST_SKIP() << "no pseudo-terminal";
  terminal.Type("abc\n\x04");  // a line, then the end of the input
  ProgramRun run;
  run.arguments = {"-cn", "s1.xlt", "s2.xlt", "-", "-"};
  run.directory = dir.Path();
  // Standard input and output are both opened on this one terminal. For a regular file that would
  // be refused as an output that is its own input; here it must be accepted.
  run.inputPath = run.outputPath = terminal.Name();
  const ProgramResult typed = Execute(XLATE_PATH, run);
  EXPECT_EQ(typed.status, 0) << typed.errors;
  EXPECT_EQ(typed.errors, "");
  EXPECT_EQ(terminal.Shown(), "xyz\n");
#endif
}

TEST_F(XlateCli, AConsoleThatTakesNothingIsADiskFull) {
  SKIP_WITHOUT_POSIX("/dev/full");
  ProgramRun run;
  run.arguments = {"-cdn", "s1.xlt", "s2.xlt", "in.txt", "out.txt"};
  run.directory = dir.Path();
  // This device refuses each write as if the disk were full. The key d makes the program write its
  // tables to the console, so the failure comes from the display and not from out.txt.
  run.outputPath = "/dev/full";
  EXPECT_EQ(Execute(XLATE_PATH, run).status, 101);
}

}  // namespace
