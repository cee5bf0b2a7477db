// The analyzer as a user runs it, in a folder of its own; every byte it writes is compared.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cp866.h"
#include "cp866_utf8.h"
#include "run_program.h"

namespace {

using testing_support::Cp866;
using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

const std::string kHeaderEnd = " ----------------\r\n";
// What loading an empty dictionary and an empty rule book says on the console.
const std::string kEmptyDataLines = "n_slov=0\r\nOtsortir. slovarh.\r\nn_pravil=0\r\n";

class AnalyzerCli : public ::testing::Test {
 protected:
  AnalyzerCli() {
    dir.Write("slovarh.txt", "");
    dir.Write("pravila.txt", "");
  }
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
      {"capitals lower-cased, capital Yo too", Cp866("МАМА Ёж\n"),
       Cp866("мама") + kHeaderEnd + Cp866(" ёж") + kHeaderEnd + "\n"},
      {"hyphen, digits and Latin end words", Cp866("северо-запад7x"),
       Cp866("северо") + kHeaderEnd + "-" + Cp866("запад") + kHeaderEnd + "7x"},
      {"box drawing, high bytes and 0x1A are non-letters",
       Cp866("а") + "\xb0\xdf\xf2\xff\x1a" + Cp866("б "),
       Cp866("а") + kHeaderEnd + "\xb0\xdf\xf2\xff\x1a" + Cp866("б") + kHeaderEnd + " "},
      {"a word at the very end is analyzed too", Cp866("один два"),
       Cp866("один") + kHeaderEnd + " " + Cp866("два") + kHeaderEnd},
      {"empty input", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AnalyzeText(c.text), c.outfile) << c.name;
}

// A text that ends inside a word: the word's block ends outfile and its hit counts, with one
// search and with several, whose last stretch carries the word on, and in UTF-8.
TEST_F(AnalyzerCli, TheLastWordOfTheTextIsAnalyzed) {
  std::string text;
  while (text.size() < 70000) text += Cp866("мама ");
  text += Cp866("папа");
  const std::string dictionary = Cp866("мама x mother\r\nпапа x father\r\n");
  const std::string lastBlock =
      Cp866("папа") + kHeaderEnd + Cp866(" -+++-   0 папа x......... father\r\n");
  const std::string report = Cp866("мама x mother") + std::string(32, ' ') + "    1 14000\r\n" +
                             Cp866("папа x father") + std::string(32, ' ') + "    2     1\r\n";
  for (const auto& options : {std::vector<std::string>{"--jobs=1"},
                              {"--jobs=3"},
                              {"--utf8", "--jobs=1"},
                              {"--utf8", "--jobs=3"}}) {
    const bool utf8 = options.front() == "--utf8";
    const auto inCodePage = [&](const std::string& cp866) {
      return utf8 ? common::Utf8String(cp866) : cp866;
    };
    dir.Write("slovarh.txt", inCodePage(dictionary));
    dir.Write("in.txt", inCodePage(text));
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"in.txt", "out.txt"});
    EXPECT_EQ(Analyze(arguments).status, 0);
    EXPECT_TRUE(dir.Read("out.txt").ends_with(Cp866(" ") + inCodePage(lastBlock)))
        << options.back();
    EXPECT_EQ(dir.Read("protokol.txt"), inCodePage(report)) << options.back();
  }
}

// Three rules that each add a letter would search the one-letter word's forms for ever; the
// bound ends its search, which keeps its block, and the text goes on, with one search and several.
TEST_F(AnalyzerCli, ABoundOnTheFormsEndsAWordsEndlessSearch) {
  dir.Write("slovarh.txt", Cp866("кот x cat\r\n"));
  dir.Write("pravila.txt", Cp866("x......... * x......... *а .\r\nx......... * x......... *б .\r\n"
                                 "x......... * x......... *в .\r\n"));
  dir.Write("in.txt", Cp866("м кот"));
  for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
    const ProgramResult run = Analyze({jobs, "--max-forms=2000", "in.txt", "out.txt"});
    EXPECT_EQ(run.status, 0);
    // Each word's search ends at the bound, after the warnings of the cycles it met.
    const size_t first = run.output.find(Cp866("\r\nderive: predel 2000 form, slovo /м/ !!!\r\n"));
    EXPECT_NE(first, std::string::npos);
    EXPECT_TRUE(run.output.ends_with(Cp866("\r\nderive: predel 2000 form, slovo /кот/ !!!\r\n")));
    EXPECT_EQ(dir.Read("out.txt"), Cp866("м") + kHeaderEnd + " " + Cp866("кот") + kHeaderEnd +
                                       Cp866(" -+++-   0 кот x......... cat\r\n"));
  }
}

TEST_F(AnalyzerCli, LongWordsKeepTheirFirst255Letters) {
  const std::string letters(300, '\xa0');
  EXPECT_EQ(AnalyzeText(letters + "."), std::string(255, '\xa0') + kHeaderEnd + ".");
}

TEST_F(AnalyzerCli, ProgressLinesCountEveryThousandthByte) {
  ProgramResult run;
  AnalyzeText(std::string(1000, ' '), &run);
  EXPECT_EQ(run.output, kEmptyDataLines + "1\r\n");
  AnalyzeText(std::string(1001, ' '), &run);
  EXPECT_EQ(run.output, kEmptyDataLines + "1\r\n1001\r\n");
  AnalyzeText("", &run);
  EXPECT_EQ(run.output, kEmptyDataLines);
}

TEST_F(AnalyzerCli, LoadsDictionaryAndRulesBeforeTheText) {
  dir.Write("slovarh.txt", "b s two\r\na s one\r\n");
  dir.Write("pravila.txt", "; the only rule\r\nx......... * s......... * .\r\n");
  dir.Write("in.txt", ".");
  ProgramResult run = Analyze({"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "n_slov=2\r\nOtsortir. slovarh.\r\nn_pravil=1\r\n1\r\n");
  EXPECT_EQ(dir.Read("out.txt"), ".");

  // Any third argument switches the debug mode on, and the rule listing leads the output.
  for (const char* debug : {"/otlad", "x"}) {
    run = Analyze({"in.txt", "out.txt", debug});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Read("out.txt"), "    1/x........./s........./*/*/./\r\n.");
  }
}

TEST_F(AnalyzerCli, DataFilesOutsideTheFormatStopTheRun) {
  dir.Write("in.txt", "text");
  dir.Write("slovarh.txt", "a s one\r\nb s\r\n");
  ProgramResult run = Analyze({"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "slovarh.txt: stroka 2 - net 3 polej !!!\r\n");

  dir.Write("slovarh.txt", "");
  dir.Write("pravila.txt", "A B C D E\r\n\r\nA B\r\n");
  run = Analyze({"in.txt", "out.txt", "/otlad"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "n_slov=0\r\nOtsortir. slovarh.\r\npravila.txt: stroka 3 - net 5 polej !!!\r\n");
  EXPECT_EQ(dir.Read("out.txt"), "    1/A/C/B/D/E/\r\n") << "what was listed stays";
}

TEST_F(AnalyzerCli, WrongArgumentCountsGiveTheUsageAndCreateNothing) {
  const std::string usage = "Obr.: progr infile outfile [/otlad].\r\n";
  for (const auto& arguments : {std::vector<std::string>{}, {"in.txt"}, {"a", "b", "c", "d"}}) {
    const ProgramResult run = Analyze(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, usage);
    EXPECT_FALSE(dir.Exists("b"));
  }
  // Words are split at blanks, as at a DOS prompt.
  EXPECT_EQ(Analyze({"in.txt out.txt extra more"}).output, usage);
}

TEST_F(AnalyzerCli, OptionsStandBeforeInfile) {
  const std::string usage = "Obr.: progr infile outfile [/otlad].\r\n";
  const std::string help =
      usage +
      "  --utf8    infile, slovarh.txt and pravila.txt are UTF-8; outfile, protokol.txt and the\r\n"
      "            console are written in UTF-8\r\n"
      "  --jobs=N  analyze N stretches of the text at once (N from 1; without it, one for every\r\n"
      "            processor the program may use)\r\n"
      "  --max-forms=N\r\n"
      "            end a word's search where it has searched N forms (N from 1; without it,\r\n"
      "            1000000)\r\n";
  dir.Write("in.txt", Cp866("кот."));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string console;
  };
  const Case cases[] = {
      {{"--help"}, 0, help},
      {{"-h"}, 0, help},
      {{"/?"}, 0, help},
      {{"--utf8"}, 1, usage},
      {{"--jobs=2", "in.txt"}, 1, usage},
      {{"--jobs=2", "in.txt", "out.txt", "/otlad", "more"}, 1, usage},
      {{"--bogus", "in.txt", "out.txt"}, 1, "neizw. opcija --bogus !!!\r\n"},
      {{"--utf8", "--help", "in.txt", "out.txt"}, 1, "neizw. opcija --help !!!\r\n"},
      {{"--jobs=0", "in.txt", "out.txt"}, 1, "neizw. opcija --jobs=0 !!!\r\n"},
      {{"--jobs=-1", "in.txt", "out.txt"}, 1, "neizw. opcija --jobs=-1 !!!\r\n"},
      {{"--jobs=", "in.txt", "out.txt"}, 1, "neizw. opcija --jobs= !!!\r\n"},
      {{"--jobs", "in.txt", "out.txt"}, 1, "neizw. opcija --jobs !!!\r\n"},
      {{"--jobs=2x", "in.txt", "out.txt"}, 1, "neizw. opcija --jobs=2x !!!\r\n"},
      {{"--jobs=99999999999", "in.txt", "out.txt"}, 1, "neizw. opcija --jobs=99999999999 !!!\r\n"},
      {{"--max-forms=0", "in.txt", "out.txt"}, 1, "neizw. opcija --max-forms=0 !!!\r\n"},
      {{"--max-forms=", "in.txt", "out.txt"}, 1, "neizw. opcija --max-forms= !!!\r\n"},
      {{"--max-forms=99999999999999999999", "in.txt", "out.txt"},
       1,
       "neizw. opcija --max-forms=99999999999999999999 !!!\r\n"},
      {{"--jobs=3", "--utf8", "--jobs=1", "in.txt", "out.txt"}, 0, kEmptyDataLines + "1\r\n"},
      {{"--max-forms=1", "--max-forms=9999999999", "in.txt", "out.txt"},
       0,
       kEmptyDataLines + "1\r\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.PathOf("out.txt"));
    const ProgramResult run = Analyze(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.front();
    EXPECT_EQ(run.output, c.console) << c.arguments.front();
    EXPECT_EQ(dir.Exists("out.txt"), c.console.starts_with("n_slov="))
        << "only a run opens anything";
  }
  // After infile a word beginning with "--" is an ordinary word: here the debug word.
  EXPECT_EQ(Analyze({"in.txt", "out.txt", "--utf8"}).status, 0);
  EXPECT_EQ(dir.Read("out.txt").substr(0, 7), Cp866("кот ---")) << "a CP866 run";
}

// The dictionary, the rules and infile open before outfile is created: a run that cannot open
// one stops with its fatal stop and leaves outfile exactly as it was, or does not make it.
// The UTF-8 mode through real files, with a letter cut by the end of the first read, gives the
// UTF-8 of the CP866 run; a UTF-8 text read as CP866 gets a hint on standard error.
TEST_F(AnalyzerCli, Utf8TextsAndTheHintForThem) {
  const std::string dictionary = Cp866("кот x cat\r\nмама x mother\n");
  const std::string rules = Cp866("x......... *ы x......... * .\r\n");
  std::string text = std::string(65535, '.') + Cp866("мама коты ");
  for (int i = 0; i < 500; ++i) text += Cp866("Мама, коты. ");
  dir.Write("slovarh.txt", dictionary);
  dir.Write("pravila.txt", rules);
  dir.Write("in.txt", text);
  const ProgramResult cp866 = Analyze({"in.txt", "out.txt", "/otlad"});
  ASSERT_EQ(cp866.status, 0);
  EXPECT_EQ(cp866.errors, "");
  const std::string out866 = dir.Read("out.txt");
  const std::string report866 = dir.Read("protokol.txt");

  dir.Write("slovarh.txt", common::Utf8String(dictionary));
  dir.Write("pravila.txt", common::Utf8String(rules));
  dir.Write("in.txt", common::Utf8String(text));
  const ProgramResult utf8 = Analyze({"--utf8", "in.txt", "out.txt", "/otlad"});
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.output, common::Utf8String(cp866.output));
  EXPECT_EQ(utf8.errors, "");
  EXPECT_EQ(dir.Read("out.txt"), common::Utf8String(out866));
  EXPECT_EQ(dir.Read("protokol.txt"), common::Utf8String(report866));

  // The hint looks at the first stretch of the text, here all dots.
  EXPECT_EQ(Analyze({"in.txt", "out.txt"}).errors, "");
  dir.Write("in.txt", "Мама мыла раму.\r\n");
  const ProgramResult hinted = Analyze({"in.txt", "out.txt"});
  EXPECT_EQ(hinted.status, 0);
  EXPECT_EQ(hinted.errors,
            "analyzer: in.txt: looks like UTF-8 text; give --utf8 before infile to read it so\n");
}

TEST_F(AnalyzerCli, AFailedOpenLeavesOutfileAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* missing;  // the data file taken away, if any
    int status;
    std::string console, errors;
  };
  const Case cases[] = {
      {"a mistyped infile",
       {"nosuch.txt", "out.txt"},
       nullptr,
       2,
       "Runtime error 002 at 1001:0010.\r\n",
       "analyzer: nosuch.txt: No such file or directory\n"},
      {"the debug word put first is taken for infile",
       {"-d", "in.txt", "out.txt"},
       nullptr,
       2,
       "Runtime error 002 at 1001:0010.\r\n",
       "analyzer: -d: No such file or directory\n"},
      {"infile in a missing folder",
       {"nodir/in.txt", "out.txt"},
       nullptr,
       3,
       "Runtime error 003 at 1001:0010.\r\n",
       "analyzer: nodir/in.txt: No such file or directory\n"},
      {"a directory as infile",
       {".", "out.txt"},
       nullptr,
       5,
       "Runtime error 005 at 1001:0010.\r\n",
       "analyzer: .: Is a directory\n"},
      {"no dictionary",
       {"in.txt", "out.txt"},
       "slovarh.txt",
       2,
       "Runtime error 002 at 1003:0010.\r\n",
       "analyzer: slovarh.txt: No such file or directory\n"},
      {"no rules",
       {"in.txt", "out.txt"},
       "pravila.txt",
       2,
       "Runtime error 002 at 1004:0010.\r\n",
       "analyzer: pravila.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    TempDir folder;
    folder.Write("slovarh.txt", "");
    folder.Write("pravila.txt", "");
    if (c.missing != nullptr) std::filesystem::remove(folder.PathOf(c.missing));
    folder.Write("in.txt", Cp866("текст"));
    folder.Write("out.txt", "old contents");
    ProgramRun run;
    run.arguments = c.arguments;
    run.directory = folder.Path();
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.output, c.console) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
    EXPECT_EQ(folder.Read("out.txt"), "old contents") << c.name;
    EXPECT_EQ(folder.Read("in.txt"), Cp866("текст")) << c.name;
  }

  // Once every input is open, a failing create of outfile is its own fatal stop.
  dir.Write("in.txt", "text");
  const ProgramResult run = Analyze({"in.txt", "nodir/out.txt"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, "Runtime error 003 at 1002:0020.\r\n");
  EXPECT_EQ(run.errors, "analyzer: nodir/out.txt: No such file or directory\n");
}

// Dictionaries and rule books of any size are held; one larger than the memory the program may
// use ends in the fatal stop 203, which says on standard error what could not be held.
TEST_F(AnalyzerCli, DataTooLargeForMemoryIsTheFatalStop203) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
  std::string entries, rules;
  for (int i = 0; i < 3000000; ++i) entries += "w s n\r\n";
  for (int i = 0; i < 1000000; ++i) rules += "A B C D E\r\n";
  dir.Write("in.txt", "");
  ProgramRun run;
  run.arguments = {"in.txt", "out.txt"};
  run.directory = dir.Path();
  run.addressSpaceLimit = size_t{100} << 20;
  for (const char* data : {"slovarh.txt", "pravila.txt"}) {
    dir.Write("slovarh.txt", std::string(data) == "slovarh.txt" ? entries : "");
    dir.Write("pravila.txt", std::string(data) == "pravila.txt" ? rules : "");
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 203) << data;
    EXPECT_TRUE(result.output.ends_with(std::string("Runtime error 203 at ") +
                                        (data == std::string("slovarh.txt") ? "1003" : "1004") +
                                        ":0080.\r\n"))
        << result.output;
    EXPECT_EQ(result.errors, "analyzer: " + std::string(data) + ": not enough memory to hold the " +
                                 (data == std::string("slovarh.txt") ? "dictionary" : "rules") +
                                 "\n");
  }
}

// Threads that do not start, through the system-call seam: the searches that started, or the
// main thread alone, write what one search writes.
TEST_F(AnalyzerCli, SearchesWhoseThreadsDoNotStartAreDoneWithout) {
  dir.Write("slovarh.txt", Cp866("кот s cat\r\nкошка x she-cat\r\n"));
  dir.Write("pravila.txt", Cp866("x......... *а s......... * .\r\n"));
  std::string text;
  while (text.size() < 400000) text += Cp866("Кошка и кот. Кота нет, кошки тоже.\r\n");
  dir.Write("in.txt", text);
  ProgramRun run;
  run.directory = dir.Path();
  run.arguments = {"--jobs=1", "in.txt", "out.txt", "/otlad"};
  const ProgramResult alone = Execute(ANALYZER_PATH, run);
  ASSERT_EQ(alone.status, 0);
  const std::string outfile = dir.Read("out.txt"), report = dir.Read("protokol.txt");

  struct Case {
    const char* name;
    std::string fault;
  };
  const Case cases[] = {
      {"no thread starts", "thread:1+:11"},
      {"one starts", "thread:2:11"},
      {"two start", "thread:3+:11"},
  };
  run.arguments = {"--jobs=8", "in.txt", "out.txt", "/otlad"};
  for (const Case& c : cases) {
    std::filesystem::remove(dir.PathOf("out.txt"));
    std::filesystem::remove(dir.PathOf("protokol.txt"));
    run.environment = {{"CPTOOLS_FAULT", c.fault}};
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.errors, "fault: thread " + c.fault.substr(7, 1) + " new\n") << c.name;
    EXPECT_TRUE(result.output == alone.output) << c.name;
    EXPECT_TRUE(dir.Read("out.txt") == outfile) << c.name;
    EXPECT_EQ(dir.Read("protokol.txt"), report) << c.name;
  }
}

// Under a limit on the address space, eight searches start as far as their stacks fit; the run
// then writes what one search writes, or, where the searches that started leave too little for
// their work, ends in the memory stop. It never crashes.
TEST_F(AnalyzerCli, SearchesInATightAddressSpaceEndWell) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer needs more address space than the limits leave";
#endif
  dir.Write("slovarh.txt", Cp866("кот s cat\r\nкошка x she-cat\r\n"));
  dir.Write("pravila.txt", Cp866("x......... *а s......... * .\r\n"));
  std::string text;
  while (text.size() < 400000) text += Cp866("Кошка и кот. Кота нет, кошки тоже.\r\n");
  dir.Write("in.txt", text);
  ProgramRun run;
  run.directory = dir.Path();
  run.arguments = {"--jobs=1", "in.txt", "out.txt"};
  const ProgramResult alone = Execute(ANALYZER_PATH, run);
  ASSERT_EQ(alone.status, 0);
  const std::string outfile = dir.Read("out.txt");

  int finished = 0;
  run.arguments = {"--jobs=8", "in.txt", "out.txt"};
  for (size_t mebibytes = 30; mebibytes <= 120; mebibytes += 6) {
    run.addressSpaceLimit = mebibytes << 20;
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    if (result.status == 203) {
      EXPECT_EQ(result.errors, "analyzer: not enough memory to analyze the text\n") << mebibytes;
      continue;
    }
    ++finished;
    EXPECT_EQ(result.status, 0) << mebibytes << " MiB: " << result.errors;
    EXPECT_TRUE(result.output == alone.output) << mebibytes;
    EXPECT_TRUE(dir.Read("out.txt") == outfile) << mebibytes;
  }
  EXPECT_GT(finished, 0);
}

TEST_F(AnalyzerCli, AnOutfileThatIsAnInputStopsBeforeAnythingIsCreated) {
  const std::string text = Cp866("текст\r\n");
  dir.Write("in.txt", text);
  dir.Write("slovarh.txt", "dom s house\r\n");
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
  EXPECT_EQ(dir.Read("slovarh.txt"), "dom s house\r\n");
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
