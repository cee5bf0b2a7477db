// The analyzer as a user runs it, in a folder of its own; every byte it writes is compared.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "cp866.h"
#include "cp866_utf8.h"
#include "run_program.h"

namespace {

using testing_support::Cp866;
using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

// Ends the header line that stands in place of a word. With empty data files a word's block is its
// lower-cased letters and this, so expected outfiles can be put together by hand.
const std::string kHeaderEnd = " ----------------\r\n";
// What loading an empty dictionary and an empty rule book says on the console.
const std::string kEmptyDataLines = "n_slov=0\r\nOtsortir. slovarh.\r\nn_pravil=0\r\n";

// Each test gets a folder with an empty dictionary and an empty rule book, so a run can load them
// at once. Tests that need entries or rules write over these files before running.
class AnalyzerCli : public ::testing::Test {
 protected:
  AnalyzerCli() {
    dir.Write("slovarh.txt", "");
    dir.Write("pravila.txt", "");
  }
  // The program runs inside the folder, so the plain names in the arguments, the data files and
  // protokol.txt all resolve there.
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
    // An EXPECT and not an ASSERT, which would need a function returning void. After a failed run
    // the reading of out.txt is still tried.
    EXPECT_EQ(run.status, 0) << run.output;
    if (result != nullptr) *result = run;
    return dir.Read("out.txt");
  }
  TempDir dir;
};

// Blanks and line ends are copied where they stand, outside the blocks: the blank between two
// words comes right after the first header. A hyphen or digit cuts a word, so the third case gives
// two headers with "-" between them and "7x" behind.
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
  // The piece is 5 bytes in CP866, so the loop stops at exactly 70000 bytes after 14000 words, the
  // count the report below must show.
  std::string text;
  while (text.size() < 70000) text += Cp866("мама ");
  // No blank follows, so only the end of the text can close this word.
  text += Cp866("папа");
  const std::string dictionary = Cp866("мама x mother\r\nпапа x father\r\n");
  const std::string lastBlock =
      Cp866("папа") + kHeaderEnd + Cp866(" -+++-   0 папа x......... father\r\n");
  // The first number is the entry's place in the dictionary, the last its hits: 14000 for the
  // repeated word and 1 for the one at the end.
  const std::string report = Cp866("мама x mother") + std::string(32, ' ') + "    1 14000\r\n" +
                             Cp866("папа x father") + std::string(32, ' ') + "    2     1\r\n";
  for (const auto& options : {std::vector<std::string>{"--jobs=1"},
                              {"--jobs=3"},
                              {"--utf8", "--jobs=1"},
                              {"--utf8", "--jobs=3"}}) {
    const bool utf8 = options.front() == "--utf8";
    // The data, the text and the expected output all go through this, so the UTF-8 runs must give
    // the converted bytes of the CP866 runs.
    const auto inCodePage = [&](const std::string& cp866) {
      return utf8 ? common::Utf8String(cp866) : cp866;
    };
    dir.Write("slovarh.txt", inCodePage(dictionary));
    dir.Write("in.txt", inCodePage(text));
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"in.txt", "out.txt"});
    EXPECT_EQ(Analyze(arguments).status, 0);
    // Compares the tail alone: the blank after the last repeated word, then the final block. The
    // report's counts cover the words before it.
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
  // One search and two must both pass the same checks, including the order of the messages of the
  // two words.
  for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
    const ProgramResult run = Analyze({jobs, "--max-forms=2000", "in.txt", "out.txt"});
    EXPECT_EQ(run.status, 0);
    // Each word's search ends at the bound, after the warnings of the cycles it met.
    const size_t first = run.output.find(Cp866("\r\nderive: predel 2000 form, slovo /м/ !!!\r\n"));
    EXPECT_NE(first, std::string::npos);
    EXPECT_TRUE(run.output.ends_with(Cp866("\r\nderive: predel 2000 form, slovo /кот/ !!!\r\n")));
    // The first word reaches no entry and keeps a bare header. The second keeps the entry it
    // reached although its search ended at the bound, and the bound counts anew for it: both
    // messages name 2000.
    EXPECT_EQ(dir.Read("out.txt"), Cp866("м") + kHeaderEnd + " " + Cp866("кот") + kHeaderEnd +
                                       Cp866(" -+++-   0 кот x......... cat\r\n"));
  }
}

TEST_F(AnalyzerCli, LongWordsKeepTheirFirst255Letters) {
  // 0xA0 is a small Cyrillic letter in CP866. Of the 300, the first 255 make the header and the
  // other 45 appear nowhere; the point after them shows that the scan went on past the whole word.
  const std::string letters(300, '\xa0');
  EXPECT_EQ(AnalyzeText(letters + "."), std::string(255, '\xa0') + kHeaderEnd + ".");
}

TEST_F(AnalyzerCli, ProgressLinesCountEveryThousandthByte) {
  // A line is printed at byte 1, at byte 1001 and so on. So 1000 bytes give "1" alone, one byte
  // more adds "1001", and an empty text gives no line.
  ProgramResult run;
  AnalyzeText(std::string(1000, ' '), &run);
  EXPECT_EQ(run.output, kEmptyDataLines + "1\r\n");
  AnalyzeText(std::string(1001, ' '), &run);
  EXPECT_EQ(run.output, kEmptyDataLines + "1\r\n1001\r\n");
  AnalyzeText("", &run);
  EXPECT_EQ(run.output, kEmptyDataLines);
}

TEST_F(AnalyzerCli, LoadsDictionaryAndRulesBeforeTheText) {
  // The entries stand out of order, so the load has sorting to do before it reports.
  dir.Write("slovarh.txt", "b s two\r\na s one\r\n");
  // The line beginning with a semicolon is a comment: n_pravil is 1 below.
  dir.Write("pravila.txt", "; the only rule\r\nx......... * s......... * .\r\n");
  dir.Write("in.txt", ".");
  ProgramResult run = Analyze({"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  // The last "1" is the progress line for the single byte of the text, which shows that loading
  // came before it.
  EXPECT_EQ(run.output, "n_slov=2\r\nOtsortir. slovarh.\r\nn_pravil=1\r\n1\r\n");
  EXPECT_EQ(dir.Read("out.txt"), ".");

  // Any third argument switches the debug mode on, and the rule listing leads the output.
  for (const char* debug : {"/otlad", "x"}) {
    run = Analyze({"in.txt", "out.txt", debug});
    EXPECT_EQ(run.status, 0);
    // The listing goes to outfile, not to the console, and the text's own point follows it.
    EXPECT_EQ(dir.Read("out.txt"), "    1/x........./s........./*/*/./\r\n.");
  }
}

// The dictionary and the rules are read and checked whole before outfile is created: a bad line
// or character stops the run and leaves an existing outfile exactly as it was, or does not make it.
TEST_F(AnalyzerCli, ABadDataFileStopsTheRunAndLeavesOutfileAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string dictionary, rules, console, errors;
  };
  // The dictionary is loaded before the rules, so a bad rule line is reported after these lines,
  // while a bad dictionary line comes with none of them.
  const std::string loaded = "n_slov=0\r\nOtsortir. slovarh.\r\n";
  const std::string entry = "; an entry is a word, a class letter and a note\n";
  const Case cases[] = {
      {"a dictionary line without three fields",
       {"in.txt", "out.txt"},
       "a s one\r\nb s\r\n",
       "",
       "slovarh.txt: stroka 2 - net 3 polej !!!\r\n",
       "analyzer: slovarh.txt: line 2 has 2 fields" + entry},
      {"a dictionary line cut at 255 characters inside its first field",
       {"in.txt", "out.txt"},
       std::string(1 << 20, 'a') + " s n\r\n",
       "",
       "slovarh.txt: stroka 1 - net 3 polej !!!\r\n",
       "analyzer: slovarh.txt: line 1 has 1 field in its first 255 characters, all that is read of "
       "its 1048580" +
           entry},
      {"a rule line without five fields, after a rule the debug mode lists",
       {"in.txt", "out.txt", "/otlad"},
       "",
       "A B C D E\r\n\r\nA B\r\n",
       loaded + "pravila.txt: stroka 3 - net 5 polej !!!\r\n",
       "analyzer: pravila.txt: line 3 has 2 fields; a rule is an input signature, an input "
       "pattern, an output signature, an output pattern and a procedure\n"},
      {"a character CP866 lacks in UTF-8 rules",
       {"--utf8", "in.txt", "out.txt", "/otlad"},
       "",
       "A B C D E\r\nA B C D \xe2\x82\xac\r\n",
       loaded + "pravila.txt: stroka 2 - ne CP866 !!!\r\n",
       "analyzer: pravila.txt: line 2 holds U+20AC, a character CP866 lacks; the data may hold "
       "only characters of CP866\n"},
  };
  dir.Write("in.txt", "text");
  for (const Case& c : cases) {
    dir.Write("slovarh.txt", c.dictionary);
    dir.Write("pravila.txt", c.rules);
    // Each case runs twice, once over an outfile that must keep its bytes and once without one,
    // where none may appear.
    for (const bool outfileExists : {true, false}) {
      if (outfileExists) {
        dir.Write("out.txt", "keep");
      } else {
        std::filesystem::remove(dir.PathOf("out.txt"));
      }
      const ProgramResult run = Analyze(c.arguments);
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_EQ(run.output, c.console) << c.name;
      EXPECT_EQ(run.errors, c.errors) << c.name;
      EXPECT_EQ(dir.Exists("out.txt"), outfileExists) << c.name;
      if (outfileExists) {
        EXPECT_EQ(dir.Read("out.txt"), "keep") << c.name;
      }
    }
  }
}

// A 0x1A ends a data file's text, as it always did; when more than line ends follow it, standard
// error names the file and the line after which reading stopped.
TEST_F(AnalyzerCli, AnEndOfFileByteThatCutsADataFileShortIsNamed) {
  // The literal is split after \x1a because a hex escape takes every hex digit that follows:
  // joined, the c of the next entry would become part of it.
  dir.Write("slovarh.txt",
            "a s one\r\nb s two\r\n\x1a"
            "c s three\r\n");
  // Here a line end is all that follows the byte, so this file must not be named on standard
  // error.
  dir.Write("pravila.txt", "A B C D E\r\n\x1a\r\n");
  dir.Write("in.txt", "text");
  const ProgramResult run = Analyze({"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  // The entry behind the byte is not counted: n_slov is 2.
  EXPECT_EQ(run.output, "n_slov=2\r\nOtsortir. slovarh.\r\nn_pravil=1\r\n1\r\n");
  EXPECT_EQ(run.errors,
            "analyzer: slovarh.txt: reading stopped after line 2 at an end-of-file byte (0x1A), "
            "which more than line ends follow; remove the byte to read them\n");
}

// What the usage text says on standard error for a count of words after the options.
std::string UsageExplained(const char* words) {
  return "analyzer: " + std::string(words) +
         " given besides the options, where infile, outfile and an optional debug word are "
         "wanted; analyzer --help shows the command line\n";
}

TEST_F(AnalyzerCli, WrongArgumentCountsGiveTheUsageAndCreateNothing) {
  const std::string usage = "Obr.: progr infile outfile [/otlad].\r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  // The last case has one word too many; "b" stands where outfile would, so its absence afterwards
  // shows that nothing was created.
  const Case cases[] = {
      {{}, UsageExplained("0 words")},
      {{"in.txt"}, UsageExplained("1 word")},
      {{"a", "b", "c", "d"}, UsageExplained("4 words")},
  };
  for (const Case& c : cases) {
    const ProgramResult run = Analyze(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, usage);
    EXPECT_EQ(run.errors, c.errors);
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
  // These endings follow the option as the user typed it, so each expected message begins with the
  // same text as the argument in its case.
  const std::string noSuchOption = ": there is no such option; analyzer --help lists them\n";
  const std::string jobsFrom1 = ": the number of jobs is a whole number from 1\n";
  const std::string formsFrom1 = ": the bound on a word's forms is a whole number from 1\n";
  dir.Write("in.txt", Cp866("кот."));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string console, errors;
  };
  // The order matters to --help: alone it prints the help with status 0, but after --utf8 it is
  // refused as an unknown option. Numbers past the range get a message naming the upper end:
  // 99999999999 is over 2147483647 for the jobs, while --max-forms takes 9999999999 and refuses
  // twenty nines. An option given twice is accepted.
  const Case cases[] = {
      {{"--help"}, 0, help, ""},
      {{"-h"}, 0, help, ""},
      {{"/?"}, 0, help, ""},
      {{"--utf8"}, 1, usage, UsageExplained("0 words")},
      {{"--jobs=2", "in.txt"}, 1, usage, UsageExplained("1 word")},
      {{"--jobs=2", "in.txt", "out.txt", "/otlad", "more"}, 1, usage, UsageExplained("4 words")},
      {{"--bogus", "in.txt", "out.txt"},
       1,
       "neizw. opcija --bogus !!!\r\n",
       "analyzer: --bogus" + noSuchOption},
      {{"--utf8", "--help", "in.txt", "out.txt"},
       1,
       "neizw. opcija --help !!!\r\n",
       "analyzer: --help" + noSuchOption},
      {{"--jobs", "in.txt", "out.txt"},
       1,
       "neizw. opcija --jobs !!!\r\n",
       "analyzer: --jobs" + noSuchOption},
      {{"--jobs=0", "in.txt", "out.txt"},
       1,
       "neizw. opcija --jobs=0 !!!\r\n",
       "analyzer: --jobs=0" + jobsFrom1},
      {{"--jobs=abc", "in.txt", "out.txt"},
       1,
       "neizw. opcija --jobs=abc !!!\r\n",
       "analyzer: --jobs=abc" + jobsFrom1},
      {{"--jobs=-1", "in.txt", "out.txt"},
       1,
       "neizw. opcija --jobs=-1 !!!\r\n",
       "analyzer: --jobs=-1" + jobsFrom1},
      {{"--jobs=", "in.txt", "out.txt"},
       1,
       "neizw. opcija --jobs= !!!\r\n",
       "analyzer: --jobs=" + jobsFrom1},
      {{"--jobs=2x", "in.txt", "out.txt"},
       1,
       "neizw. opcija --jobs=2x !!!\r\n",
       "analyzer: --jobs=2x" + jobsFrom1},
      {{"--jobs=99999999999", "in.txt", "out.txt"},
       1,
       "neizw. opcija --jobs=99999999999 !!!\r\n",
       "analyzer: --jobs=99999999999: the number of jobs is a whole number from 1 to 2147483647\n"},
      {{"--jobs=3", "--utf8", "--jobs=1", "in.txt", "out.txt"},
       0,
       kEmptyDataLines + "1\r\n",
       "analyzer: in.txt: looks like CP866 text; drop --utf8\n"},
      {{"--max-forms=0", "in.txt", "out.txt"},
       1,
       "neizw. opcija --max-forms=0 !!!\r\n",
       "analyzer: --max-forms=0" + formsFrom1},
      {{"--max-forms=", "in.txt", "out.txt"},
       1,
       "neizw. opcija --max-forms= !!!\r\n",
       "analyzer: --max-forms=" + formsFrom1},
      {{"--max-forms=99999999999999999999", "in.txt", "out.txt"},
       1,
       "neizw. opcija --max-forms=99999999999999999999 !!!\r\n",
       "analyzer: --max-forms=99999999999999999999: the bound on a word's forms is a whole number "
       "from 1 to 9223372036854775807\n"},
      {{"--max-forms=1", "--max-forms=9999999999", "in.txt", "out.txt"},
       0,
       kEmptyDataLines + "1\r\n",
       ""},
  };
  for (const Case& c : cases) {
    // Taken away before each case, so that its presence afterwards speaks of this run and not of
    // an earlier one.
    std::filesystem::remove(dir.PathOf("out.txt"));
    const ProgramResult run = Analyze(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.front();
    EXPECT_EQ(run.output, c.console) << c.arguments.front();
    EXPECT_EQ(run.errors, c.errors) << c.arguments.front();
    // What is expected follows from the console text: the cases that load data begin with
    // "n_slov=", and outfile must exist for exactly those.
    EXPECT_EQ(dir.Exists("out.txt"), c.console.starts_with("n_slov="))
        << "only a run opens anything";
  }
  // After infile a word beginning with "--" is an ordinary word: here the debug word.
  EXPECT_EQ(Analyze({"in.txt", "out.txt", "--utf8"}).status, 0);
  // Seven bytes hold three letters, a blank and three dashes in CP866. In UTF-8 the letters alone
  // would take six, so the comparison shows that the last word did not switch the encoding.
  EXPECT_EQ(dir.Read("out.txt").substr(0, 7), Cp866("кот ---")) << "a CP866 run";
}

// The dictionary, the rules and infile open before outfile is created: a run that cannot open
// one stops with its fatal stop and leaves outfile exactly as it was, or does not make it.
// The UTF-8 mode through real files, with a letter cut by the end of the first read, gives the
// UTF-8 of the CP866 run; a UTF-8 text read as CP866 gets a hint on standard error.
TEST_F(AnalyzerCli, Utf8TextsAndTheHintForThem) {
  const std::string dictionary = Cp866("кот x cat\r\nмама x mother\n");
  const std::string rules = Cp866("x......... *ы x......... * .\r\n");
  // After 65535 dots the first letter takes bytes 65535 and 65536 in UTF-8, one on each side of
  // the 64 KiB boundary. In CP866 it is one byte, so the two runs meet it differently and must
  // still agree.
  std::string text = std::string(65535, '.') + Cp866("мама коты ");
  for (int i = 0; i < 500; ++i) text += Cp866("Мама, коты. ");
  dir.Write("slovarh.txt", dictionary);
  dir.Write("pravila.txt", rules);
  dir.Write("in.txt", text);
  // The debug word adds the rule listing to outfile, so the comparison covers that as well.
  const ProgramResult cp866 = Analyze({"in.txt", "out.txt", "/otlad"});
  // An ASSERT, because everything below is measured against what this run wrote.
  ASSERT_EQ(cp866.status, 0);
  EXPECT_EQ(cp866.errors, "");
  const std::string out866 = dir.Read("out.txt");
  const std::string report866 = dir.Read("protokol.txt");

  dir.Write("slovarh.txt", common::Utf8String(dictionary));
  dir.Write("pravila.txt", common::Utf8String(rules));
  dir.Write("in.txt", common::Utf8String(text));
  const ProgramResult utf8 = Analyze({"--utf8", "in.txt", "out.txt", "/otlad"});
  EXPECT_EQ(utf8.status, 0);
  // The expected bytes are the CP866 run's own, converted, so the two modes are held to each other
  // and not to a fixed text. The progress lines are among them, though the UTF-8 text has more
  // bytes.
  EXPECT_EQ(utf8.output, common::Utf8String(cp866.output));
  EXPECT_EQ(utf8.errors, "");
  EXPECT_EQ(dir.Read("out.txt"), common::Utf8String(out866));
  EXPECT_EQ(dir.Read("protokol.txt"), common::Utf8String(report866));

  // Read as CP866, the UTF-8 data are named; the text's hint looks at the first stretch of the
  // text, here all dots.
  const std::string dataHints =
      "analyzer: slovarh.txt: looks like UTF-8; give --utf8 to read the data files and infile as "
      "UTF-8\nanalyzer: pravila.txt: looks like UTF-8; give --utf8 to read the data files and "
      "infile as UTF-8\n";
  // The data files are still UTF-8 from above and stay so to the end of the test.
  EXPECT_EQ(Analyze({"in.txt", "out.txt"}).errors, dataHints);
  // This text has its letters at the very start, so the hint for infile now joins the two for the
  // data files, after them.
  dir.Write("in.txt", "Мама мыла раму.\r\n");
  const ProgramResult hinted = Analyze({"in.txt", "out.txt"});
  EXPECT_EQ(hinted.status, 0);
  EXPECT_EQ(
      hinted.errors,
      dataHints +
          "analyzer: in.txt: looks like UTF-8 text; give --utf8 before infile to read it so\n");
  // A CP866 text read as UTF-8 is named too, and still copied as it stands.
  dir.Write("in.txt", Cp866("Мама мыла раму.\r\n"));
  // With --utf8 the data files are read as they are meant, so the text alone is named.
  const ProgramResult cp866Text = Analyze({"--utf8", "in.txt", "out.txt"});
  EXPECT_EQ(cp866Text.status, 0);
  EXPECT_EQ(cp866Text.errors, "analyzer: in.txt: looks like CP866 text; drop --utf8\n");
  // No header appears: the CP866 bytes form no Russian letters when read as UTF-8, so there is no
  // word to replace.
  EXPECT_EQ(dir.Read("out.txt"), Cp866("Мама мыла раму.\r\n"));
}

TEST_F(AnalyzerCli, AFailedOpenLeavesOutfileAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* missing;  // the data file taken away, if any
    int status;
    std::string console, errors;
  };
  // The exit status repeats the number of the runtime error, and the first half of the address
  // tells the file: 1001 for infile, 1003 for the dictionary, 1004 for the rules. A missing folder
  // is 3 and a missing file 2, though the system's words for both are the same. When the rules are
  // missing, no "n_slov=" line comes before the stop: every input is opened before any is loaded.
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
  // Each case has a folder of its own, since some take a data file away and the next case needs it
  // back.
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
    // The old bytes prove that outfile was not even emptied, which a create would have done before
    // any writing.
    EXPECT_EQ(folder.Read("out.txt"), "old contents") << c.name;
    EXPECT_EQ(folder.Read("in.txt"), Cp866("текст")) << c.name;
  }

  // Once every input is open and the data are loaded, a failing create of outfile is its own
  // fatal stop.
  dir.Write("in.txt", "text");
  // Unlike the cases above, the loading lines precede the stop here, because outfile is created
  // after the load. Its address begins with 1002.
  const ProgramResult run = Analyze({"in.txt", "nodir/out.txt"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, kEmptyDataLines + "Runtime error 003 at 1002:0020.\r\n");
  EXPECT_EQ(run.errors, "analyzer: nodir/out.txt: No such file or directory\n");
}

// Dictionaries and rule books of any size are held; one larger than the memory the program may
// use ends in the fatal stop 203, which says on standard error what could not be held, before
// outfile is touched.
TEST_F(AnalyzerCli, DataTooLargeForMemoryIsTheFatalStop203) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
  std::string entries, rules;
  // At 7 bytes a line this is 21 million bytes, and the rules below are 11 million at 11 bytes a
  // line. Both files are far smaller than the limit of 104857600 bytes, so it is the loaded data
  // that must run out of room.
  for (int i = 0; i < 3000000; ++i) entries += "w s n\r\n";
  for (int i = 0; i < 1000000; ++i) rules += "A B C D E\r\n";
  dir.Write("in.txt", "");
  ProgramRun run;
  run.arguments = {"in.txt", "out.txt"};
  run.directory = dir.Path();
  run.addressSpaceLimit = size_t{100} << 20;
  for (const char* data : {"slovarh.txt", "pravila.txt"}) {
    // One file is large at a time and the other empty, so the stop must name the one that did not
    // fit.
    dir.Write("slovarh.txt", std::string(data) == "slovarh.txt" ? entries : "");
    dir.Write("pravila.txt", std::string(data) == "pravila.txt" ? rules : "");
    dir.Write("out.txt", "keep");
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 203) << data;
    // Compared at the end, because a stop in the rules comes after the lines of the dictionary's
    // load.
    EXPECT_TRUE(result.output.ends_with(std::string("Runtime error 203 at ") +
                                        (data == std::string("slovarh.txt") ? "1003" : "1004") +
                                        ":0080.\r\n"))
        << result.output;
    EXPECT_EQ(result.errors, "analyzer: " + std::string(data) + ": not enough memory to hold the " +
                                 (data == std::string("slovarh.txt") ? "dictionary" : "rules") +
                                 "\n");
    EXPECT_EQ(dir.Read("out.txt"), "keep") << data;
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
  // The run with one search sets the outfile, the report and the console text that each faulty run
  // must repeat.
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
    // Both files are removed, so a run that wrote nothing could not pass on the files of the run
    // before.
    std::filesystem::remove(dir.PathOf("out.txt"));
    std::filesystem::remove(dir.PathOf("protokol.txt"));
    run.environment = {{"CPTOOLS_FAULT", c.fault}};
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 0) << c.name;
    // The digit is cut from the fault itself: "thread:" is 7 characters, so position 7 holds 1, 2
    // or 3. The whole of standard error is this one line, so no second failed start is reported,
    // even where the fault has a plus.
    EXPECT_EQ(result.errors, "fault: thread " + c.fault.substr(7, 1) + " new\n") << c.name;
    // Compared inside EXPECT_TRUE, so a failure prints the case's name and not the whole text.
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
  // Run without a limit, so its outfile is complete and can serve as the measure for the limited
  // runs.
  const ProgramResult alone = Execute(ANALYZER_PATH, run);
  ASSERT_EQ(alone.status, 0);
  const std::string outfile = dir.Read("out.txt");

  int finished = 0;
  run.arguments = {"--jobs=8", "in.txt", "out.txt"};
  // Sixteen limits, from 30 to 120 MiB in steps of 6. Which of them are enough is not fixed, as it
  // depends on the machine; each run must end in one of the two allowed ways.
  for (size_t mebibytes = 30; mebibytes <= 120; mebibytes += 6) {
    run.addressSpaceLimit = mebibytes << 20;
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    // The memory stop is a permitted end, but it must come from the analysis: the message names
    // the text, so running out while loading the dictionary or the rules would fail here.
    if (result.status == 203) {
      EXPECT_EQ(result.errors, "analyzer: not enough memory to analyze the text\n") << mebibytes;
      continue;
    }
    ++finished;
    EXPECT_EQ(result.status, 0) << mebibytes << " MiB: " << result.errors;
    EXPECT_TRUE(result.output == alone.output) << mebibytes;
    EXPECT_TRUE(dir.Read("out.txt") == outfile) << mebibytes;
  }
  // Without this the test would pass even if every limit ended in the memory stop and no output
  // had been compared.
  EXPECT_GT(finished, 0);
}

// What a folder holds: each name, with the bytes of a file and "-> target" for a link.
std::map<std::string, std::string> Contents(const TempDir& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : testing_support::FilesIn(folder.Path())) {
    const std::filesystem::path path = folder.PathOf(name);
    // Asked before is_regular_file, which follows links: a link to a file would otherwise be
    // recorded as the file, and a link to a missing target would be left out. Directories are not
    // recorded.
    if (std::filesystem::is_symlink(path)) {
      contents[name] = "-> " + std::filesystem::read_symlink(path).string();
    } else if (std::filesystem::is_regular_file(path)) {
      contents[name] = folder.Read(name);
    }
  }
  return contents;
}

// Every file the run writes is tested against the files it reads and the files it writes before
// it; a clash stops the run before anything is opened, created or changed.
TEST_F(AnalyzerCli, AWrittenFileThatIsAnotherFileOfTheRunStopsBeforeAnythingIsCreated) {
  const auto link = [](const char* target, const char* name) {
    // The pointers are copied into the returned callable, and they point at string literals, which
    // outlive it. The target is written as given, so a relative one is resolved from the folder
    // the link lies in. A failed ASSERT leaves this callable alone, not the whole test.
    return [=](const TempDir& folder) {
      ASSERT_EQ(::symlink(target, folder.PathOf(name).c_str()), 0);
    };
  };
  // Which remedy follows depends on the written file that clashes: outfile can be given another
  // name, the report's name is fixed.
  const auto outfileRemedy = "; name another outfile\n";
  const auto reportRemedy =
      "; the report is always written to protokol.txt in the current folder: rename or move the "
      "other file, or run the analyzer in another folder\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(const TempDir&)> prepare;
    std::string console, errors;
  };
  // The console names the file that was hit, without the path the user typed: "lnk" and
  // "./sub/../in.txt" come out as protokol.txt and in.txt. Standard error gives both names as the
  // run knows them. The cases reach one file by the same name, by another path, by a symbolic
  // link, even one whose target does not exist yet, and by a hard link. Clashes of the report are
  // found without the debug word too.
  const Case cases[] = {
      {"outfile is infile",
       {"in.txt", "in.txt"},
       nullptr,
       "outfile = in.txt !!!\r\n",
       "analyzer: outfile in.txt and infile in.txt are one file, which the run would write over" +
           std::string(outfileRemedy)},
      {"outfile is infile by another path",
       {"in.txt", "./sub/../in.txt"},
       nullptr,
       "outfile = in.txt !!!\r\n",
       "analyzer: outfile ./sub/../in.txt and infile in.txt are one file, which the run would "
       "write over" +
           std::string(outfileRemedy)},
      {"outfile is the dictionary",
       {"in.txt", "slovarh.txt"},
       nullptr,
       "outfile = slovarh.txt !!!\r\n",
       "analyzer: outfile slovarh.txt and the dictionary slovarh.txt are one file, which the run "
       "would write over" +
           std::string(outfileRemedy)},
      {"outfile is the rules",
       {"in.txt", "sub/../pravila.txt"},
       nullptr,
       "outfile = pravila.txt !!!\r\n",
       "analyzer: outfile sub/../pravila.txt and the rules pravila.txt are one file, which the run "
       "would write over" +
           std::string(outfileRemedy)},
      {"outfile is the report",
       {"in.txt", "protokol.txt", "/otlad"},
       nullptr,
       "outfile = protokol.txt !!!\r\n",
       "analyzer: outfile protokol.txt and the usage report protokol.txt are one file, which the "
       "run would write over" +
           std::string(outfileRemedy)},
      {"outfile is a link to the report, which is not there yet",
       {"in.txt", "lnk"},
       link("protokol.txt", "lnk"),
       "outfile = protokol.txt !!!\r\n",
       "analyzer: outfile lnk and the usage report protokol.txt are one file, which the run would "
       "write over" +
           std::string(outfileRemedy)},
      {"the report is infile",
       {"protokol.txt", "out.txt"},
       [](const TempDir& folder) { folder.Write("protokol.txt", Cp866("текст\r\n")); },
       "protokol.txt = protokol.txt !!!\r\n",
       "analyzer: the usage report protokol.txt and infile protokol.txt are one file, which the "
       "run would write over" +
           std::string(reportRemedy)},
      {"the report is the dictionary",
       {"in.txt", "out.txt"},
       link("slovarh.txt", "protokol.txt"),
       "protokol.txt = slovarh.txt !!!\r\n",
       "analyzer: the usage report protokol.txt and the dictionary slovarh.txt are one file, which "
       "the run would write over" +
           std::string(reportRemedy)},
      {"the report is the rules",
       {"in.txt", "out.txt"},
       [](const TempDir& folder) {
         // A hard link has no target to read, so comparing names or resolving links would miss it;
         // the two names share one file and nothing else tells it.
         ASSERT_EQ(
             ::link(folder.PathOf("pravila.txt").c_str(), folder.PathOf("protokol.txt").c_str()),
             0);
       },
       "protokol.txt = pravila.txt !!!\r\n",
       "analyzer: the usage report protokol.txt and the rules pravila.txt are one file, which the "
       "run would write over" +
           std::string(reportRemedy)},
  };
  for (const Case& c : cases) {
    TempDir folder;
    folder.Write("in.txt", Cp866("текст\r\n"));
    folder.Write("slovarh.txt", "dom s house\r\n");
    folder.Write("pravila.txt", "; none\r\n");
    ASSERT_EQ(::mkdir(folder.PathOf("sub").c_str(), 0755), 0);
    // A case with nullptr makes an empty std::function, which tests false; calling it would throw.
    if (c.prepare) c.prepare(folder);
    // Taken after the case's own preparation, so links and files made for it are part of what must
    // stay.
    const auto before = Contents(folder);
    ProgramRun run;
    run.arguments = c.arguments;
    run.directory = folder.Path();
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.output, c.console) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
    // The maps hold names and bytes, so a new file, a lost one, a changed one or a link replaced
    // by a file would all show.
    EXPECT_EQ(Contents(folder), before) << c.name;
  }
}

TEST_F(AnalyzerCli, AConsoleThatTakesNothingIsADiskFull) {
  dir.Write("in.txt", "abc");
  ProgramRun run;
  run.arguments = {"in.txt", "out.txt"};
  run.directory = dir.Path();
  // On Linux every write to /dev/full fails with "no space left on device". The console text is
  // lost with it, so the exit status is what the test can look at.
  run.outputPath = "/dev/full";
  EXPECT_EQ(Execute(ANALYZER_PATH, run).status, 101);
}

}  // namespace
