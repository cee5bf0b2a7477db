// The analyzer as a user runs it, in a folder of its own; every byte it writes is compared.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cp866.h"
#include "run_program.h"

namespace {

using testing_support::Cp866;
using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

const std::string kHeaderEnd = " ----------------\r\n";

class AnalyzerCli : public ::testing::Test {
 protected:
  ProgramResult Analyze(const std::vector<std::string>& arguments) {
    ProgramRun run;
    run.arguments = arguments;
    run.directory = dir.Path();
    return Execute(ANALYZER_PATH, run);
  }
  // Runs on a text and gives what outfile holds.
  std::string AnalyzeText(const std::string& text, ProgramResult* result = nullptr) {
    dir.Write("in.txt", text);
    const ProgramResult run = Analyze({"in.txt", "out.txt"});
    EXPECT_EQ(run.status, 0) << run.output;
    if (result != nullptr) *result = run;
    return dir.Read("out.txt");
  }
  TempDir dir;
};

TEST_F(AnalyzerCli, CopiesNonLettersAndReplacesEveryWordByItsBlock) {
  struct Case {
    const char* name;
    std::string text, outfile;
  };
  const Case cases[] = {
      {"two words and a line end", Cp866("мама мыла\r\n"),
       Cp866("мама") + kHeaderEnd + Cp866(" мыла") + kHeaderEnd + "\r\n"},
      {"capitals lower-cased, capital Yo kept", Cp866("МАМА Ёж\n"),
       Cp866("мама") + kHeaderEnd + " \xf0" + Cp866("ж") + kHeaderEnd + "\n"},
      {"hyphen, digits and Latin end words", Cp866("северо-запад7x"),
       Cp866("северо") + kHeaderEnd + "-" + Cp866("запад") + kHeaderEnd + "7x"},
      {"box drawing, high bytes and 0x1A are non-letters", Cp866("а") + "\xb0\xdf\xf2\xff\x1a" + Cp866("б "),
       Cp866("а") + kHeaderEnd + "\xb0\xdf\xf2\xff\x1a" + Cp866("б") + kHeaderEnd + " "},
      {"a word at the very end is dropped", Cp866("один два"), Cp866("один") + kHeaderEnd + " "},
      {"empty input", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AnalyzeText(c.text), c.outfile) << c.name;
}

TEST_F(AnalyzerCli, LongWordsKeepTheirFirst255Letters) {
  const std::string letters(300, '\xa0');
  EXPECT_EQ(AnalyzeText(letters + "."), std::string(255, '\xa0') + kHeaderEnd + ".");
}

TEST_F(AnalyzerCli, ProgressLinesCountEveryThousandthByte) {
  ProgramResult run;
  AnalyzeText(std::string(1000, ' '), &run);
  EXPECT_EQ(run.output, "1\r\n");
  AnalyzeText(std::string(1001, ' '), &run);
  EXPECT_EQ(run.output, "1\r\n1001\r\n");
  AnalyzeText("", &run);
  EXPECT_EQ(run.output, "");
}

TEST_F(AnalyzerCli, WrongArgumentCountsGiveTheUsageAndCreateNothing) {
  const std::string usage = "Obr.: progr infile outfile [/otlad].\r\n";
  for (const auto& arguments : {std::vector<std::string>{}, {"in.txt"}, {"a", "b", "c", "d"}}) {
    const ProgramResult run = Analyze(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, usage);
    EXPECT_FALSE(dir.Exists("b"));
  }
  for (const char* help : {"--help", "-h", "/?"}) {
    const ProgramResult run = Analyze({help});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, usage);
  }
  // Words are split at blanks, as at a DOS prompt.
  EXPECT_EQ(Analyze({"in.txt out.txt extra more"}).output, usage);
}

TEST_F(AnalyzerCli, FileFailuresAreTheFatalStop) {
  dir.Write("out.txt", "old contents");
  ProgramResult run = Analyze({"missing.txt", "out.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output.substr(0, 21), "Runtime error 002 at ");
  EXPECT_EQ(run.output.size(), 33u);
  EXPECT_EQ(dir.Read("out.txt"), "") << "outfile is created before infile is opened";

  dir.Write("in.txt", "text");
  run = Analyze({"in.txt", "nodir/out.txt"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output.substr(0, 21), "Runtime error 003 at ");

  run = Analyze({".", "out.txt"});
  EXPECT_EQ(run.status, 5) << "a directory is no input file";
}

TEST_F(AnalyzerCli, AnOutfileThatIsAnInputStopsBeforeAnythingIsCreated) {
  const std::string text = Cp866("текст\r\n");
  dir.Write("in.txt", text);
  ASSERT_EQ(::mkdir(dir.PathOf("sub").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"in.txt", "in.txt"}, "outfile = in.txt !!!\r\n"},
      {{"in.txt", "./sub/../in.txt"}, "outfile = in.txt !!!\r\n"},
      {{"in.txt", "slovarh.txt"}, "outfile = slovarh.txt !!!\r\n"},
      {{"in.txt", "sub/../pravila.txt"}, "outfile = pravila.txt !!!\r\n"},
      {{"in.txt", "protokol.txt", "/otlad"}, "outfile = protokol.txt !!!\r\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult run = Analyze(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.message);
  }
  EXPECT_EQ(dir.Read("in.txt"), text);
  EXPECT_FALSE(dir.Exists("slovarh.txt"));
  EXPECT_FALSE(dir.Exists("protokol.txt"));
}

TEST_F(AnalyzerCli, AConsoleThatTakesNothingIsADiskFull) {
  dir.Write("in.txt", "abc");
  ProgramRun run;
  run.arguments = {"in.txt", "out.txt"};
  run.directory = dir.Path();
  run.outputPath = "/dev/full";
  EXPECT_EQ(Execute(ANALYZER_PATH, run).status, 101);
}

}  // namespace
