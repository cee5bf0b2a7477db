// Many texts in one run (--outdir): each outfile is the one a run of its own writes, the report,
// the table, the stream and the page are those of the texts together, the console tells each text,
// any number of searches writes the same bytes, and every stop that a file of the run makes comes
// before anything is created.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cp866.h"
#include "tests/support/posix_only.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::Cp866;
using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

// Texts that each end with a line end, so that a run over them joined counts what the series
// counts; long enough to be cut into many stretches, one of them empty.
class Outdir : public ::testing::Test {
 protected:
  Outdir() {
    dir.Write("slovarh.txt", Cp866("кот s cat\r\nкошка s she-cat\r\nмама x mother\r\n"));
    dir.Write("pravila.txt", Cp866("x......... *а s......... * .\r\n"));
    std::string first, second;
    while (first.size() < 90000) first += Cp866("Кошка и кот. Кота нет, мама.\r\n");
    while (second.size() < 3000) second += Cp866("Кошки, коты\r\n");
    texts = {{"a.txt", first}, {"sub/b.txt", second}, {"c.txt", ""}};
    std::filesystem::create_directory(dir.PathOf("sub"));
    std::filesystem::create_directory(dir.PathOf("out"));
    for (const auto& [name, bytes] : texts) dir.Write(name, bytes);
  }
  ProgramResult Run(const std::vector<std::string>& arguments) const {
    ProgramRun run;
    run.arguments = arguments;
    run.directory = dir.Path();
    return Execute(ANALYZER_PATH, run);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& text : texts) names.push_back(text.first);
    return names;
  }

  TempDir dir;
  std::vector<std::pair<std::string, std::string>> texts;
};

TEST_F(Outdir, EachTextAsARunOfItsOwnAndTheOutputsOfThemAll) {
  std::string joined;
  for (const auto& text : texts) joined += text.second;
  dir.Write("joined.txt", joined);
  const std::vector<std::string> outputs = {"--table=t.tsv", "--json=s.json", "--report=p.txt",
                                            "--html=h.html", "--stats"};
  for (const char* debug : {"", "--debug"}) {
    // The joined run in the same mode, whose page shows its misses too in debug mode.
    std::vector<std::string> alone = outputs;
    alone.insert(alone.end(), {"--jobs=1", debug, "joined.txt", "joined.out"});
    const ProgramResult joinedRun = Run(alone);
    ASSERT_EQ(joinedRun.status, 0) << joinedRun.output << joinedRun.errors;
    const std::string counts = joinedRun.output.substr(joinedRun.output.rfind("slov="));
    const std::string table = dir.Read("t.tsv"), report = dir.Read("p.txt"),
                      page = dir.Read("h.html"), stream = dir.Read("s.json");
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
      std::vector<std::string> arguments = {"--outdir=out", jobs};
      if (*debug != '\0') arguments.push_back(debug);
      arguments.insert(arguments.end(), outputs.begin(), outputs.end());
      for (const std::string& name : Names()) arguments.push_back(name);
      const ProgramResult series = Run(arguments);
      const std::string label = std::string(jobs) + " " + debug;
      ASSERT_EQ(series.status, 0) << label << series.errors;
      EXPECT_EQ(dir.Read("t.tsv"), table) << label;
      EXPECT_EQ(dir.Read("p.txt"), report) << label;
      EXPECT_EQ(dir.Read("h.html"), page) << label;
      // The console: the loading's lines, each text told before its progress lines, the counts.
      std::string console = "n_slov=3\r\nOtsortir. slovarh.\r\nn_pravil=1\r\n";
      for (const auto& [name, bytes] : texts) {
        console += "fajl " + name + "\r\n";
        for (size_t at = 0; at < bytes.size(); at += 1000)
          console += std::to_string(at + 1) + "\r\n";
      }
      EXPECT_EQ(series.output, console + counts) << label;
      // Each stream line is the joined run's, its text named first and its offset in that text.
      std::string expected;
      size_t line = 0, textStart = 0;
      for (const auto& [name, bytes] : texts) {
        while (line < stream.size()) {
          const size_t end = stream.find('\n', line) + 1;
          const std::string one = stream.substr(line, end - line);
          const size_t offset = std::stoul(one.substr(std::string("{\"offset\":").size()));
          if (offset >= textStart + bytes.size()) break;
          expected += "{\"file\":\"" + name +
                      "\",\"offset\":" + std::to_string(offset - textStart) +
                      one.substr(one.find(','));
          line = end;
        }
        textStart += bytes.size();
      }
      EXPECT_EQ(dir.Read("s.json"), expected) << label;
      for (const auto& [name, bytes] : texts) {
        std::vector<std::string> own = {jobs, "--no-report", name, "own.out"};
        if (*debug != '\0') own.push_back(debug);
        ASSERT_EQ(Run(own).status, 0);
        const std::string outfile = "out/" + name.substr(name.rfind('/') + 1);
        EXPECT_EQ(dir.Read(outfile), dir.Read("own.out")) << label << " " << name;
      }
    }
  }
}

// Every stop that a file of the run makes comes before any file is created or changed.
TEST_F(Outdir, TheStopsOfTheFilesComeBeforeAnythingIsCreated) {
  dir.Write("out/a.txt", "old");
  dir.Write("b.txt", "another b");
  // An outfile that is another text under another name.
  std::filesystem::create_hard_link(dir.PathOf("c.txt"), dir.PathOf("out/b.txt"));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string console, errors;
  };
  const Case cases[] = {
      {"no text",
       {"--outdir=out", ""},
       "Obr.: progr infile outfile [/otlad].\r\n",
       "analyzer: no infile given besides the options, where --outdir analyzes one or more (1 "
       "empty "
       "argument was given and passed over); analyzer --help shows the command line\n"},
      {"a text that cannot be opened",
       {"--outdir=out", "a.txt", "missing.txt"},
       "Runtime error 002 at 1001:0010.\r\n",
       "analyzer: missing.txt: No such file or directory\n"},
      {"two texts of one name",
       {"--outdir=out", "a.txt", "sub/b.txt", "b.txt"},
       "out/b.txt dvazhdy !!!\r\n",
       "analyzer: infiles sub/b.txt and b.txt have one name, and so one outfile, out/b.txt; give "
       "one of them another name, or analyze them in two runs\n"},
      {"an outfile that is its own text",
       {"--outdir=.", "c.txt"},
       "outfile = c.txt !!!\r\n",
       "analyzer: outfile ./c.txt and infile c.txt are one file, which the run would write over; "
       "name another outfile\n"},
      {"an outfile that is another text",
       {"--outdir=out", "c.txt", "sub/b.txt"},
       "outfile = c.txt !!!\r\n",
       "analyzer: outfile out/b.txt and infile c.txt are one file, which the run would write over; "
       "name another outfile\n"},
      {"the table that is an outfile",
       {"--outdir=out", "--table=out/c.txt", "a.txt", "c.txt"},
       "out/c.txt = out/c.txt !!!\r\n",
       ""},
      {"a folder that is not there",
       {"--outdir=none", "a.txt"},
       "n_slov=3\r\nOtsortir. slovarh.\r\nn_pravil=1\r\nfajl a.txt\r\n"
       "Runtime error 003 at 1002:0020.\r\n",
       "analyzer: none/a.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Run(c.arguments);
    EXPECT_NE(result.status, 0) << c.name;
    EXPECT_EQ(result.output, c.console) << c.name;
    if (!c.errors.empty()) {
      EXPECT_EQ(result.errors, c.errors) << c.name;
    }
    EXPECT_EQ(dir.Read("out/a.txt"), "old") << c.name;
    EXPECT_EQ(dir.Read("out/b.txt"), "") << c.name;
    EXPECT_FALSE(dir.Exists("out/c.txt")) << c.name;
    EXPECT_FALSE(dir.Exists("protokol.txt")) << c.name;
  }
}

// A text that stops the run (a rule with a procedure the analyzer does not know) stops it as a
// run of its own does: the outfiles before it whole, its own as far as the stop, none after it,
// no report and no table, whatever the number of searches.
TEST_F(Outdir, ATextThatStopsTheRunStopsItAsARunOfItsOwn) {
  dir.Write("pravila.txt", Cp866("x......... *и s......... * proc\r\n"));
  dir.Write("a.txt", Cp866("Кошка кот\r\n"));
  dir.Write("stop.txt", texts[0].second);
  ASSERT_EQ(Run({"--no-report", "stop.txt", "own.out"}).status, 1);
  const std::string stopped = dir.Read("own.out");
  for (const char* jobs : {"--jobs=1", "--jobs=3"}) {
    const ProgramResult result =
        Run({"--outdir=out", jobs, "--table=t.tsv", "a.txt", "stop.txt", "sub/b.txt"});
    EXPECT_EQ(result.status, 1) << jobs;
    ASSERT_EQ(Run({"--no-report", "a.txt", "own.out"}).status, 0);
    EXPECT_EQ(dir.Read("out/a.txt"), dir.Read("own.out")) << jobs;
    EXPECT_EQ(dir.Read("out/stop.txt"), stopped) << jobs;
    EXPECT_FALSE(dir.Exists("out/b.txt") || dir.Exists("t.tsv") || dir.Exists("protokol.txt"))
        << jobs;
  }
}

// A series of more texts than the process may hold open when it starts: the run raises its own
// limit as far as the system lets it, and every text is analyzed.
TEST_F(Outdir, MoreTextsThanTheLimitOfOpenFilesAreAllAnalyzed) {
  SKIP_WITHOUT_POSIX("the limit of open files is a POSIX process's");
  constexpr size_t kTexts = 300, kLimit = 64;
  std::vector<std::string> arguments = {"--outdir=out", "--quiet", "--no-report"};
  for (size_t i = 0; i < kTexts; ++i) {
    const std::string name = "many/" + std::to_string(i) + ".txt";
    if (i == 0) std::filesystem::create_directory(dir.PathOf("many"));
    dir.Write(name, Cp866("Кошка " + std::to_string(i) + "\r\n"));
    arguments.push_back(name);
  }
  ProgramRun run;
  run.arguments = arguments;
  run.directory = dir.Path();
  run.openFilesLimit = kLimit;
  const ProgramResult result = Execute(ANALYZER_PATH, run);
  if (result.status == 126) GTEST_SKIP() << "the system refused the limit of the test";
  ASSERT_EQ(result.status, 0) << result.output << result.errors;
  for (size_t i = 0; i < kTexts; ++i) {
    EXPECT_TRUE(std::filesystem::exists(dir.PathOf("out/" + std::to_string(i) + ".txt"))) << i;
  }
}

}  // namespace
