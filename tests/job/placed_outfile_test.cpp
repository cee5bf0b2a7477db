// The program with several searches that write their stretches' bytes into outfile themselves (a
// regular file, a text of more than a mebibyte and four searches or more; two write it in order):
// every file and the console as one search
// leaves them, in both encodings, in debug mode, with the word outputs, at the stop for an
// unknown procedure and at a write that fails on a limit to the size of files; and outfiles that
// take no bytes at offsets (standard output, a device), written in order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/cp866.h"
#include "tests/support/posix_only.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::Cp866;
using testing_support::Execute;
using testing_support::FilesIn;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

// Lines of a few words each, the words drawn from a small vocabulary with unequal weights, no two
// lines alike by design; `rare`, where given, stands once at about two thirds of the text.
std::string MixedText(size_t bytes, const std::string& rare) {
  const std::vector<std::string> words = {"кот",  "кошка", "кошки",  "кота", "нет",
                                          "и",    "тоже",  "собака", "дом",  "домами",
                                          "окно", "x1",    "кот",    "кошка"};
  const std::vector<std::string> ends = {" ", ", ", ". ", "\r\n", " - ", "; "};
  uint64_t state = 20240531;
  const auto next = [&state](size_t below) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<size_t>((state >> 33) % below);
  };
  std::string text;
  bool rarePut = rare.empty();
  while (text.size() < bytes) {
    if (!rarePut && text.size() > bytes * 2 / 3) {
      text += rare + " ";
      rarePut = true;
    }
    text += words[next(words.size())] + ends[next(ends.size())];
  }
  return text + "\r\n";
}

struct PlacedRun {
  std::string name;
  std::vector<std::string> arguments = {};  // between --jobs=N and the text's and outfile's names
  bool utf8 = false;
  // The rules get one for a procedure the analyzer does not know, met at the rare word only.
  bool unknownProcedure = false;
  bool debugMode = false;
  std::string outfile = "out.txt";
  size_t fileSizeLimit = 0;
};

struct Outcome {
  ProgramResult result;
  std::map<std::string, std::string> files;
};

Outcome RunWithJobs(const PlacedRun& run, int jobs) {
  const TempDir dir;
  const std::string rare = "хвощ";
  std::string dictionary = "кот s cat\r\nкошка s she-cat\r\nдом s house\r\n";
  std::string rules = "x......... *а s......... * .\r\nx......... *ами s......... * .\r\n";
  if (run.unknownProcedure) rules += "x......... *щ s * proc\r\n";
  const std::string text = MixedText(size_t{1} << 21, run.unknownProcedure ? rare : "");
  const auto encoded = [&run](const std::string& utf8) { return run.utf8 ? utf8 : Cp866(utf8); };
  dir.Write("slovarh.txt", encoded(dictionary));
  dir.Write("pravila.txt", encoded(rules));
  dir.Write("in.txt", encoded(text));
  ProgramRun program;
  program.arguments = {"--jobs=" + std::to_string(jobs)};
  if (run.utf8) program.arguments.push_back("--utf8");
  program.arguments.insert(program.arguments.end(), run.arguments.begin(), run.arguments.end());
  program.arguments.insert(program.arguments.end(), {"in.txt", run.outfile});
  if (run.debugMode) program.arguments.push_back("/otlad");
  program.directory = dir.Path();
  program.fileSizeLimit = run.fileSizeLimit;
  Outcome outcome{Execute(ANALYZER_PATH, program), {}};
  for (const std::string& name : FilesIn(dir.Path())) {
    if (name != "in.txt") outcome.files[name] = dir.Read(name);
  }
  return outcome;
}

TEST(PlacedOutfile, EveryFileAndTheConsoleAsOneSearchLeavesThem) {
  SKIP_WITHOUT_POSIX("file size limits of a process");
  const PlacedRun runs[] = {
      {.name = "plain", .arguments = {}},
      {.name = "quiet, with the word outputs",
       .arguments = {"--quiet", "--stats", "--table=t.tsv", "--json=s.json"}},
      {.name = "debug mode", .arguments = {"--table=t.tsv"}, .debugMode = true},
      {.name = "UTF-8", .arguments = {"--stats", "--json=s.json"}, .utf8 = true},
      {.name = "the stop for an unknown procedure", .arguments = {}, .unknownProcedure = true},
      {.name = "the stop for an unknown procedure, with the word outputs",
       .arguments = {"--table=t.tsv", "--json=s.json"},
       .unknownProcedure = true},
      // The limit cuts the first stretch, later ones, and the last.
      {.name = "a file size limit in the first stretch", .fileSizeLimit = 1000},
      {.name = "a file size limit at a block's start", .fileSizeLimit = 65536 * 20},
      {.name = "a file size limit further on", .fileSizeLimit = 5000001},
      {.name = "a file size limit near the end", .fileSizeLimit = 6000000},
      {.name = "standard output", .arguments = {"--quiet"}, .outfile = "-"},
      {.name = "a device", .outfile = "/dev/null"},
  };
  for (const PlacedRun& run : runs) {
    SCOPED_TRACE(run.name);
    const Outcome one = RunWithJobs(run, 1);
    ASSERT_EQ(one.result.signal, 0);
    // Each limit is met in outfile, which reaches past them without one; the stop for an
    // unknown procedure cuts it at about two thirds.
    if (run.outfile == "out.txt") {
      const size_t size = one.files.at("out.txt").size();
      if (run.fileSizeLimit != 0) {
        ASSERT_EQ(size, run.fileSizeLimit);
      } else {
        ASSERT_GT(size, run.unknownProcedure ? size_t{4000000} : size_t{6000000});
      }
    }
    for (const int jobs : {2, 4, 8, 16}) {
      SCOPED_TRACE(jobs);
      const Outcome several = RunWithJobs(run, jobs);
      EXPECT_EQ(several.result.status, one.result.status);
      EXPECT_EQ(several.result.signal, 0);
      EXPECT_EQ(several.result.output, one.result.output);
      EXPECT_EQ(several.result.errors, one.result.errors);
      EXPECT_EQ(several.files.size(), one.files.size());
      for (const auto& [name, bytes] : one.files) {
        EXPECT_TRUE(several.files.contains(name) && several.files.at(name) == bytes)
            << name << " differs";
      }
    }
  }
}

}  // namespace
