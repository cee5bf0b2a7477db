// The analyzer as a user runs it, in a folder of its own; every byte it writes is compared.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <map>

#include "analyzer/cli/command_line.h"
#include "common/cp866_utf8.h"
#include "tests/support/cp866.h"
#include "tests/support/posix_only.h"
#include "tests/support/run_program.h"
#include "tests/support/terminal.h"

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

// The dictionary and the rules are read and checked whole before outfile is created: a bad line
// or character stops the run and leaves an existing outfile exactly as it was, or does not make it.
TEST_F(AnalyzerCli, ABadDataFileStopsTheRunAndLeavesOutfileAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string dictionary, rules, console, errors;
  };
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
       "\xef\xbb\xbf"
       "A B C D E\r\nA B C D \xe2\x82\xac\r\n",
       loaded + "pravila.txt: stroka 2 - ne CP866 !!!\r\n",
       "analyzer: pravila.txt: line 2 holds U+20AC, a character CP866 lacks; the data may hold "
       "only characters of CP866\n"},
  };
  dir.Write("in.txt", "text");
  for (const Case& c : cases) {
    dir.Write("slovarh.txt", c.dictionary);
    dir.Write("pravila.txt", c.rules);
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
  dir.Write("slovarh.txt",
            "a s one\r\nb s two\r\n\x1a"
            "c s three\r\n");
  dir.Write("pravila.txt", "A B C D E\r\n\x1a\r\n");
  dir.Write("in.txt", "text");
  const ProgramResult run = Analyze({"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "n_slov=2\r\nOtsortir. slovarh.\r\nn_pravil=1\r\n1\r\n");
  EXPECT_EQ(run.errors,
            "analyzer: slovarh.txt: reading stopped after line 2 at an end-of-file byte (0x1A), "
            "which more than line ends follow; remove the byte to read them\n");
}

// What the usage text says on standard error for a count of words after the options, and of the
// empty arguments passed over, if any.
std::string UsageExplained(const char* words, const char* passedOver = nullptr) {
  return "analyzer: " + std::string(words) +
         " given besides the options, where infile, outfile and an optional debug word are "
         "wanted" +
         (passedOver != nullptr ? " (" + std::string(passedOver) + " given and passed over)" : "") +
         "; analyzer --help shows the command line\n";
}
std::string PrepareUsageExplained(const char* words) {
  return "analyzer: " + std::string(words) +
         " given besides the options, where --prepare reads the data files alone and takes no "
         "infile or outfile\n";
}

TEST_F(AnalyzerCli, WrongArgumentCountsGiveTheUsageAndCreateNothing) {
  const std::string usage = "Obr.: progr infile outfile [/otlad].\r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const Case cases[] = {
      {{}, UsageExplained("0 words")},
      {{"in.txt"}, UsageExplained("1 word")},
      {{"a", "b", "c", "d"}, UsageExplained("4 words")},
      // An empty or blank argument counts as no word, and the explanation says it was there.
      {{"", "b"}, UsageExplained("1 word", "1 empty argument was")},
      {{"in.txt", " ", "\t\r\n"}, UsageExplained("1 word", "2 empty arguments were")},
      {{"", "", "", "", "a", "b", "c", "d"}, UsageExplained("4 words", "4 empty arguments were")},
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

// What a folder holds, its subfolders too: each file's path in it, with the file's bytes, and
// "-> target" for a link.
std::map<std::string, std::string> Contents(const TempDir& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    const std::string name = entry.path().lexically_relative(folder.Path()).generic_string();
    if (entry.is_symlink()) {
      contents[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      contents[name] = folder.Read(name);
    }
  }
  return contents;
}

// The files a run made or changed: those whose contents differ from before.
std::vector<std::string> FilesWritten(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> written;
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != bytes) written.push_back(name);
  }
  return written;
}

const std::string kUsage = "Obr.: progr infile outfile [/otlad].\r\n";
const std::string kHelp =
    kUsage +
    "  --utf8             read and write UTF-8 instead of CP866\r\n"
    "  --encoding=NAME    text in NAME: cp866, utf8, cp1251, koi8-r or iso-8859-5\r\n"
    "  --jobs=N           analyze N stretches at once (default: one per processor)\r\n"
    "  --max-forms=N      end a word's search after N forms (default: 1000000)\r\n"
    "  --quiet            no progress lines and no lines about the data loaded\r\n"
    "  --stats            count the words analyzed, found and not found\r\n"
    "  --guess            guess entries for the words that reach none\r\n"
    "  --dictionary=PATH  read the dictionary from PATH, not slovarh.txt\r\n"
    "  --rules=PATH       read the rules from PATH, not pravila.txt\r\n"
    "  --prepare=IMAGE    check the data files and write their image to IMAGE, no text\r\n"
    "  --data=IMAGE       read the dictionary and the rules from their IMAGE\r\n"
    "  --report=PATH      write the usage report to PATH, not protokol.txt\r\n"
    "  --no-report        write no usage report\r\n"
    "  --table=PATH       write the word table (UTF-8, tab-separated) to PATH\r\n"
    "  --json=PATH        write the word stream (a JSON line a word) to PATH\r\n"
    "  --html=PATH        write the page (one HTML file: text, trees, table) to PATH\r\n"
    "  --outdir=DIR       analyze every word as an infile into DIR/<its name>, with one\r\n"
    "                     report, table, stream and page for them all\r\n"
    "  --debug            the debug mode, as a third word gives it\r\n"
    "  --help             write this help\r\n"
    "  --version          write the version\r\n"
    "  --                 end the options: later words are files or the debug word\r\n"
    "  -                  as infile: read standard input; as outfile or the PATH of\r\n"
    "                     --report, --table, --json or --html: write standard output\r\n";
const std::string kVersionLine = "analyzer " CP_TOOLS_VERSION "\r\n";

// The settings a command line gives, in one line: the files, then the switches that are on.
std::string SettingsOf(const std::vector<std::string_view>& words) {
  const common::Arguments arguments("/bin/analyzer", words);  // which the settings' names are in
  const analyzer::CommandLine line = analyzer::ReadCommandLine(arguments);
  std::string settings =
      std::string(line.infile) + " " + std::string(line.outfile) +
      " dictionary=" + std::string(line.dictionary) + " rules=" + std::string(line.rules) +
      " report=" + std::string(line.report) + " table=" + std::string(line.table) +
      " json=" + std::string(line.json) + " html=" + std::string(line.html) +
      " jobs=" + std::to_string(line.jobs) + " max-forms=" + std::to_string(line.maxForms);
  const std::string encoding = " " + std::string(common::OptionName(line.encoding));
  for (const auto& [on, name] : {std::pair<bool, std::string>{line.debugMode, " debug"},
                                 {line.encoding != common::TextEncoding::kCp866, encoding},
                                 {line.quiet, " quiet"},
                                 {line.stats, " stats"}}) {
    if (on) settings += name;
  }
  return settings;
}

// Options stand anywhere before a word "--", are read from left to right, and the last of one
// given twice holds; the other words are infile, outfile and the debug word.
TEST(CommandLine, OptionsStandAnywhereBeforeADoubleHyphen) {
  const std::string plain =
      " dictionary=slovarh.txt rules=pravila.txt report=protokol.txt table= json= html= "
      "jobs=0 max-forms=1000000";
  struct Case {
    std::vector<std::string_view> words;
    std::string settings;
  };
  const Case cases[] = {
      {{"in.txt", "out.txt"}, "in.txt out.txt" + plain},
      {{"--quiet", "in.txt", "--stats", "out.txt", "--utf8"},
       "in.txt out.txt" + plain + " utf8 quiet stats"},
      {{"--encoding=koi8-r", "in.txt", "out.txt"}, "in.txt out.txt" + plain + " koi8-r"},
      {{"--utf8", "--encoding=cp1251", "in.txt", "out.txt"}, "in.txt out.txt" + plain + " cp1251"},
      {{"--encoding=iso-8859-5", "--utf8", "in.txt", "out.txt"},
       "in.txt out.txt" + plain + " utf8"},
      {{"--utf8", "--encoding=cp866", "in.txt", "out.txt"}, "in.txt out.txt" + plain},
      {{"in.txt", "out.txt", "/otlad", "--jobs=3", "--max-forms=7"},
       "in.txt out.txt dictionary=slovarh.txt rules=pravila.txt report=protokol.txt table= json= "
       "html= jobs=3 max-forms=7 debug"},
      {{"--dictionary=d/a.txt", "--rules=r.txt", "in.txt", "--report=../rep.txt", "out.txt",
        "--table=t.tsv", "--json=w.json", "--html=p.html"},
       "in.txt out.txt dictionary=d/a.txt rules=r.txt report=../rep.txt table=t.tsv json=w.json "
       "html=p.html jobs=0 max-forms=1000000"},
      {{"--table=a", "--dictionary=x", "in.txt", "out.txt", "--table=b", "--dictionary=y"},
       "in.txt out.txt dictionary=y rules=pravila.txt report=protokol.txt table=b json= html= "
       "jobs=0 max-forms=1000000"},
      {{"in.txt", "--", "--quiet", "--"}, "in.txt --quiet" + plain + " debug"},
      {{"--", "--x", "out.txt"}, "--x out.txt" + plain},
      {{"--stats", "--", "in.txt", "out.txt"}, "in.txt out.txt" + plain + " stats"},
      {{"in.txt", "out.txt", "--debug"}, "in.txt out.txt" + plain + " debug"},
      {{"--debug", "--outdir=o", "a.txt", "b/c.txt", "/otlad"}, "a.txt " + plain + " debug"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsOf(c.words), c.settings) << c.words.front();
}

// An argument list and all the run shows: its status, console, standard error and the files it
// made or changed, in a folder with the usual data files and others in "data".
TEST_F(AnalyzerCli, OptionsStandAnywhereAndNameTheFilesOfTheRun) {
  const std::string rule = "x......... * s......... * .\r\n";
  const std::string noSuchOption = ": there is no such option; analyzer --help lists them\n";
  const std::string jobsFrom1 = ": the number of jobs is a whole number from 1\n";
  const std::string formsFrom1 = ": the bound on a word's forms is a whole number from 1\n";
  const std::string emptyPath = ": a file's name must follow the \"=\"\n";
  const std::string encodings = ": the encoding is cp866, utf8, cp1251, koi8-r or iso-8859-5\n";
  const auto loaded = [](int entries, int rules) {
    return "n_slov=" + std::to_string(entries) +
           "\r\nOtsortir. slovarh.\r\nn_pravil=" + std::to_string(rules) + "\r\n";
  };
  const std::string ran = loaded(0, 1) + "1\r\n";
  // The device that takes every byte: /dev/null, or NUL on Windows.
  const std::string null = testing_support::kNullDevice;
  const std::vector<std::string> outfileAndReport = {"out.txt", "protokol.txt"};
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string console, errors;
    std::vector<std::string> written;
    std::string outfile = "cat.";  // when it is written
  };
  std::vector<Case> cases = {
      {{"--help"}, 0, kHelp, "", {}},
      {{"-h"}, 0, kHelp, "", {}},
      {{"/?"}, 0, kHelp, "", {}},
      {{"in.txt", "out.txt", "--help"}, 0, kHelp, "", {}},
      {{"in.txt", "--help", "out.txt", "/otlad", "more"}, 0, kHelp, "", {}},
      {{"--utf8", "--help", "--jobs=0"}, 0, kHelp, "", {}},
      {{"--help", "--version"}, 0, kHelp, "", {}},
      {{"--version"}, 0, kVersionLine, "", {}},
      {{"in.txt", "out.txt", "--version", "--help"}, 0, kVersionLine, "", {}},
      {{"--jobs=0", "--help"},
       1,
       "neizw. opcija --jobs=0 !!!\r\n",
       "analyzer: --jobs=0" + jobsFrom1,
       {}},
      {{"--bogus", "in.txt", "out.txt"},
       1,
       "neizw. opcija --bogus !!!\r\n",
       "analyzer: --bogus" + noSuchOption,
       {}},
      {{"--quiet=yes", "in.txt", "out.txt"},
       1,
       "neizw. opcija --quiet=yes !!!\r\n",
       "analyzer: --quiet=yes" + noSuchOption,
       {}},
      {{"--encoding=latin1", "in.txt", "out.txt"},
       1,
       "neizw. opcija --encoding=latin1 !!!\r\n",
       "analyzer: --encoding=latin1" + encodings,
       {}},
      {{"--encoding=", "in.txt", "out.txt"},
       1,
       "neizw. opcija --encoding= !!!\r\n",
       "analyzer: --encoding=" + encodings,
       {}},
      {{"--utf8"}, 1, kUsage, UsageExplained("0 words"), {}},
      {{"--jobs=2", "in.txt"}, 1, kUsage, UsageExplained("1 word"), {}},
      {{"--jobs=2", "in.txt", "out.txt", "/otlad", "more"},
       1,
       kUsage,
       UsageExplained("4 words"),
       {}},
      {{"--", "--help"}, 1, kUsage, UsageExplained("1 word"), {}},
      // After "--" every word is a file's name, one that begins with "--" too.
      {{"--", "--x", "out.txt"},
       2,
       "Runtime error 002 at 1001:0010.\r\n",
       "analyzer: --x: No such file or directory\n",
       {}},
      {{"in.txt", "--", "--version"}, 0, ran, "", {"--version", "protokol.txt"}},
      {{"in.txt", "out.txt", "--"}, 0, ran, "", outfileAndReport},
      {{"in.txt", "out.txt", "--", "--utf8"},
       0,
       ran,
       "",
       outfileAndReport,
       "    1/x........./s........./*/*/./\r\ncat."},
      // An option after the files is an option, not the debug word.
      {{"in.txt", "out.txt", "--utf8"}, 0, ran, "", outfileAndReport},
      {{"--jobs=3", "in.txt", "--utf8", "out.txt", "--jobs=1"}, 0, ran, "", outfileAndReport},
      {{"--max-forms=1", "--max-forms=9999999999", "in.txt", "out.txt"},
       0,
       ran,
       "",
       outfileAndReport},
      // The data and the report where the options name them; the usual files are not touched.
      {{"--dictionary=data/d.txt", "in.txt", "out.txt", "--rules=data/r.txt"},
       0,
       loaded(1, 2) + "1\r\n",
       "",
       outfileAndReport},
      {{"--dictionary=data/d.txt", "--dictionary=slovarh.txt", "in.txt", "out.txt"},
       0,
       ran,
       "",
       outfileAndReport},
      {{"--dictionary=data/d.txt", "in.txt", "slovarh.txt"},
       0,
       loaded(1, 1) + "1\r\n",
       "",
       {"protokol.txt", "slovarh.txt"}},
      {{"in.txt", "out.txt", "--report=data/report.txt"},
       0,
       ran,
       "",
       {"data/report.txt", "out.txt"}},
      {{"--table=data/t.tsv", "--json=w.json", "in.txt", "out.txt", "--html=data/p.html"},
       0,
       ran,
       "",
       {"data/p.html", "data/t.tsv", "out.txt", "protokol.txt", "w.json"}},
      // Messages name the files as given.
      {{"--dictionary=nosuch.txt", "in.txt", "out.txt"},
       2,
       "Runtime error 002 at 1003:0010.\r\n",
       "analyzer: nosuch.txt: No such file or directory\n",
       {}},
      {{"--dictionary=data/bad.txt", "in.txt", "out.txt"},
       1,
       "data/bad.txt: stroka 1 - net 3 polej !!!\r\n",
       "analyzer: data/bad.txt: line 1 has 2 fields; an entry is a word, a class letter and a "
       "note\n",
       {}},
      {{"--rules=data/bad.txt", "in.txt", "out.txt"},
       1,
       "n_slov=0\r\nOtsortir. slovarh.\r\ndata/bad.txt: stroka 1 - net 5 polej !!!\r\n",
       "analyzer: data/bad.txt: line 1 has 2 fields; a rule is an input signature, an input "
       "pattern, an output signature, an output pattern and a procedure\n",
       {}},
      {{"--utf8", "--dictionary=data/euro.txt", "in.txt", "out.txt"},
       1,
       "data/euro.txt: stroka 1 - ne CP866 !!!\r\n",
       "analyzer: data/euro.txt: line 1 holds U+20AC, a character CP866 lacks; the data may hold "
       "only characters of CP866\n",
       {}},
      // Every output is checked before the first is created: outfile is not touched.
      {{"--report=nodir/report.txt", "in.txt", "out.txt"},
       3,
       loaded(0, 1) + "Runtime error 003 at 1005:0020.\r\n",
       "analyzer: nodir/report.txt: No such file or directory\n",
       {}},
      // No report: it is neither written nor tested against the other files.
      {{"--no-report", "in.txt", "out.txt"}, 0, ran, "", {"out.txt"}},
      {{"in.txt", "protokol.txt", "--no-report"}, 0, ran, "", {"protokol.txt"}},
      {{"--report=data/report.txt", "--no-report", "in.txt", "out.txt"}, 0, ran, "", {"out.txt"}},
      {{"--no-report", "--report=nodir/report.txt", "in.txt", "out.txt"}, 0, ran, "", {"out.txt"}},
      {{"in.txt", null, "--report=" + null, "--no-report"}, 0, ran, "", {}},
      {{"in.txt", null, "--report=" + null},
       1,
       "outfile = " + null + " !!!\r\n",
       "analyzer: outfile " + null + " and the usage report " + null +
           " are one file, which the run would write over; name another outfile\n",
       {}},
      // The image: prepared from the data alone, read in place of them.
      {{"--prepare=data/ru.img", "--quiet", "--stats", "--jobs=2"}, 0, "", "", {"data/ru.img"}},
      {{"--rules=data/r.txt", "--prepare=ru.img"}, 0, loaded(0, 2), "", {"ru.img"}},
      {{"--prepare=ru.img", "in.txt"}, 1, kUsage, PrepareUsageExplained("1 word"), {}},
      {{"--prepare=ru.img", "in.txt", "out.txt"}, 1, kUsage, PrepareUsageExplained("2 words"), {}},
      {{"--prepare=nodir/ru.img"},
       3,
       loaded(0, 1) + "Runtime error 003 at 1009:0020.\r\n",
       "analyzer: nodir/ru.img: No such file or directory\n",
       {}},
      {{"--data=nosuch.img", "in.txt", "out.txt"},
       2,
       "Runtime error 002 at 1009:0010.\r\n",
       "analyzer: nosuch.img: No such file or directory\n",
       {}},
      {{"--data=data", "in.txt", "out.txt"},
       5,
       "Runtime error 005 at 1009:0010.\r\n",
       "analyzer: data: Is a directory\n",
       {}},
      {{"--data=in.txt", "in.txt", "out.txt"},
       1,
       "in.txt: ne obraz dannyh !!!\r\n",
       "analyzer: in.txt: 4 bytes, too short for an image of the data; prepare it again with "
       "--prepare\n",
       {}},
      {{"--data=data/r.txt", "--dictionary=data/d.txt", "in.txt", "out.txt"},
       1,
       "neizw. opcija --data=data/r.txt !!!\r\n",
       "analyzer: --data=data/r.txt: the image holds the dictionary and the rules in place of "
       "--dictionary=data/d.txt; give --data or the data files\n",
       {}},
      {{"--rules=x", "in.txt", "out.txt", "--data=y"},
       1,
       "neizw. opcija --data=y !!!\r\n",
       "analyzer: --data=y: the image holds the dictionary and the rules in place of --rules=x; "
       "give --data or the data files\n",
       {}},
      {{"--data=y", "--prepare=ru.img"},
       1,
       "neizw. opcija --data=y !!!\r\n",
       "analyzer: --data=y: --prepare writes an image and --data reads one; give one of them\n",
       {}},
  };
  // An option that takes a value, given without its "=" (its value as the next word): the stop
  // says how to give it.
  for (const auto& [option, value] : {std::pair{"--dictionary", "PATH"},
                                      {"--rules", "PATH"},
                                      {"--report", "PATH"},
                                      {"--table", "PATH"},
                                      {"--json", "PATH"},
                                      {"--html", "PATH"},
                                      {"--jobs", "N"},
                                      {"--max-forms", "N"},
                                      {"--encoding", "NAME"}}) {
    cases.push_back({{option, "../x", "in.txt", "out.txt"},
                     1,
                     "neizw. opcija " + std::string(option) + " !!!\r\n",
                     "analyzer: " + std::string(option) + ": " + option +
                         " takes its value after an \"=\", in the same word: write " + option +
                         "=" + value + "\n",
                     {}});
  }
  // Each value that cannot be taken.
  for (const char* word : {"--jobs=0", "--jobs=abc", "--jobs=-1", "--jobs=", "--jobs=2x"}) {
    cases.push_back({{word, "in.txt", "out.txt"},
                     1,
                     "neizw. opcija " + std::string(word) + " !!!\r\n",
                     "analyzer: " + std::string(word) + jobsFrom1,
                     {}});
  }
  for (const char* word : {"--max-forms=0", "--max-forms="}) {
    cases.push_back({{word, "in.txt", "out.txt"},
                     1,
                     "neizw. opcija " + std::string(word) + " !!!\r\n",
                     "analyzer: " + std::string(word) + formsFrom1,
                     {}});
  }
  for (const char* word : {"--dictionary=", "--rules=", "--report=", "--table=", "--json=",
                           "--html=", "--prepare=", "--data="}) {
    cases.push_back({{"in.txt", "out.txt", word},
                     1,
                     "neizw. opcija " + std::string(word) + " !!!\r\n",
                     "analyzer: " + std::string(word) + emptyPath,
                     {}});
  }
  cases.push_back({{"--jobs=99999999999", "in.txt", "out.txt"},
                   1,
                   "neizw. opcija --jobs=99999999999 !!!\r\n",
                   "analyzer: --jobs=99999999999: the number of jobs is a whole number from 1 to "
                   "2147483647\n",
                   {}});
  cases.push_back({{"--max-forms=99999999999999999999", "in.txt", "out.txt"},
                   1,
                   "neizw. opcija --max-forms=99999999999999999999 !!!\r\n",
                   "analyzer: --max-forms=99999999999999999999: the bound on a word's forms is a "
                   "whole number from 1 to 9223372036854775807\n",
                   {}});
  for (const Case& c : cases) {
    TempDir folder;
    folder.Write("slovarh.txt", "");
    folder.Write("pravila.txt", rule);
    folder.Write("in.txt", "cat.");
    ASSERT_TRUE(std::filesystem::create_directory(folder.PathOf("data")));
    folder.Write("data/d.txt", "a s one\r\n");
    folder.Write("data/r.txt", rule + rule);
    folder.Write("data/bad.txt", "A B\r\n");
    // Read as UTF-8 for its byte order mark, which a Russian letter would do as well.
    folder.Write("data/euro.txt",
                 "\xef\xbb\xbf"
                 "a s \xe2\x82\xac\r\n");
    const auto before = Contents(folder);
    ProgramRun run;
    run.arguments = c.arguments;
    run.directory = folder.Path();
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    std::string words;
    for (const std::string& word : c.arguments) words += word + " ";
    EXPECT_EQ(result.status, c.status) << words;
    EXPECT_EQ(result.output, c.console) << words;
    EXPECT_EQ(result.errors, c.errors) << words;
    EXPECT_EQ(FilesWritten(before, Contents(folder)), c.written) << words;
    if (folder.Exists("out.txt")) {
      EXPECT_EQ(folder.Read("out.txt"), c.outfile) << words;
    }
  }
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

  // Without --utf8 the UTF-8 data are read as UTF-8 all the same; the text's hint looks at the
  // first stretch of the text, here all dots.
  EXPECT_EQ(Analyze({"in.txt", "out.txt"}).errors, "");
  dir.Write("in.txt", "Мама мыла раму.\r\n");
  const ProgramResult hinted = Analyze({"in.txt", "out.txt"});
  EXPECT_EQ(hinted.status, 0);
  EXPECT_EQ(hinted.errors,
            "analyzer: in.txt: looks like UTF-8 text; give --utf8 before infile to read it so\n");
  // A CP866 text read as UTF-8 is named too, and still copied as it stands.
  dir.Write("in.txt", Cp866("Мама мыла раму.\r\n"));
  const ProgramResult cp866Text = Analyze({"--utf8", "in.txt", "out.txt"});
  EXPECT_EQ(cp866Text.status, 0);
  EXPECT_EQ(cp866Text.errors, "analyzer: in.txt: looks like CP866 text; drop --utf8\n");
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
  const Case cases[] = {
      {"a mistyped infile",
       {"nosuch.txt", "out.txt"},
       nullptr,
       2,
       "Runtime error 002 at 1001:0010.\r\n",
       "analyzer: nosuch.txt: No such file or directory\n"},
      {"the debug word put first is taken for infile",
       {"-d", "in.txt", "new.txt"},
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

  // Once every input is open and the data are loaded, a failing create of outfile is its own
  // fatal stop.
  dir.Write("in.txt", "text");
  const ProgramResult run = Analyze({"in.txt", "nodir/out.txt"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, kEmptyDataLines + "Runtime error 003 at 1002:0020.\r\n");
  EXPECT_EQ(run.errors, "analyzer: nodir/out.txt: No such file or directory\n");
}

// Names with Cyrillic letters and blanks reach the system whole: the run writes what it writes
// for plain names, and such a name is found in the clash test by another path.
TEST_F(AnalyzerCli, NamesWithCyrillicLettersAndBlanks) {
  dir.Write("in.txt", Cp866("дом.\r\n"));
  dir.Write("мой текст.txt", Cp866("дом.\r\n"));
  const ProgramResult plain = Analyze({"in.txt", "out.txt"});
  const ProgramResult named = Analyze({"мой текст.txt", "выход 1.txt"});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.output, plain.output);
  EXPECT_EQ(dir.Read("выход 1.txt"), dir.Read("out.txt"));
  const ProgramResult clash = Analyze({"мой текст.txt", "./мой текст.txt"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.output, "outfile = мой текст.txt !!!\r\n");
  EXPECT_EQ(dir.Read("мой текст.txt"), Cp866("дом.\r\n"));
}

// Every output is checked before the first is created: one that cannot be created stops the run
// with the stop its create gives, after the data are loaded, and every file stays as it was.
TEST_F(AnalyzerCli, AnOutputThatCannotBeCreatedStopsBeforeAnyIsCreated) {
  SKIP_WITHOUT_POSIX("a link to a file in a missing folder stands beside each case");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string stop, errors;
  };
  const Case cases[] = {
      {{"--json=nodir/t.json", "in.txt", "out.txt"},
       3,
       "Runtime error 003 at 1007:0020.\r\n",
       "analyzer: nodir/t.json: No such file or directory\n"},
      {{"--table=nodir/t.tsv", "in.txt", "out.txt"},
       3,
       "Runtime error 003 at 1006:0020.\r\n",
       "analyzer: nodir/t.tsv: No such file or directory\n"},
      {{"--html=nodir/p.html", "in.txt", "out.txt"},
       3,
       "Runtime error 003 at 1008:0020.\r\n",
       "analyzer: nodir/p.html: No such file or directory\n"},
      {{"--report=nodir/r.txt", "in.txt", "out.txt"},
       3,
       "Runtime error 003 at 1005:0020.\r\n",
       "analyzer: nodir/r.txt: No such file or directory\n"},
      {{"--table=sub", "in.txt", "out.txt"},
       5,
       "Runtime error 005 at 1006:0020.\r\n",
       "analyzer: sub: Is a directory\n"},
      {{"--html=in.txt/p.html", "in.txt", "out.txt"},
       3,
       "Runtime error 003 at 1008:0020.\r\n",
       "analyzer: in.txt/p.html: Not a directory\n"},
      // A link to a file in a missing folder, which a create would fail to make.
      {{"--json=lnk", "in.txt", "out.txt"},
       2,
       "Runtime error 002 at 1007:0020.\r\n",
       "analyzer: lnk: No such file or directory\n"},
      // Of two, the one created first: the stream beside outfile, outfile before all.
      {{"--report=nodir/r.txt", "--json=nodir/t.json", "in.txt", "out.txt"},
       3,
       "Runtime error 003 at 1007:0020.\r\n",
       "analyzer: nodir/t.json: No such file or directory\n"},
      {{"--table=nodir/t.tsv", "in.txt", "nodir/out.txt"},
       3,
       "Runtime error 003 at 1002:0020.\r\n",
       "analyzer: nodir/out.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    TempDir folder;
    folder.Write("slovarh.txt", "");
    folder.Write("pravila.txt", "");
    folder.Write("in.txt", "text");
    folder.Write("out.txt", "keep");
    folder.Write("protokol.txt", "old report");
    ASSERT_TRUE(std::filesystem::create_directory(folder.PathOf("sub")));
    std::filesystem::create_symlink("nodir/x", folder.PathOf("lnk"));
    const auto before = Contents(folder);
    ProgramRun run;
    run.arguments = c.arguments;
    run.directory = folder.Path();
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, c.status) << c.arguments.front();
    EXPECT_EQ(result.output, kEmptyDataLines + c.stop) << c.arguments.front();
    EXPECT_EQ(result.errors, c.errors) << c.arguments.front();
    EXPECT_EQ(Contents(folder), before) << c.arguments.front();
  }
}

// A third word that names something is no debug word but most likely a file a pattern gave
// (analyzer *.txt in a folder of three texts wrote over the second): the run stops before
// anything is opened.
TEST_F(AnalyzerCli, ADebugWordThatNamesAFileStopsBeforeAnythingIsOpened) {
  SKIP_WITHOUT_POSIX("a symbolic link stands beside each case");
  const auto named = [](const std::string& word) {
    return "analyzer: " + word +
           ": the third word names a file; a debug run takes a word that names none, such as "
           "/otlad\n";
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string console, errors;
  };
  const Case cases[] = {
      {{"a.txt", "b.txt", "c.txt"}, "otlad c.txt - eto fajl !!!\r\n", named("c.txt")},
      {{"--", "a.txt", "b.txt", "./c.txt"}, "otlad ./c.txt - eto fajl !!!\r\n", named("./c.txt")},
      {{"a.txt", "b.txt", "sub"}, "otlad sub - eto fajl !!!\r\n", named("sub")},
      {{"a.txt", "b.txt", "lnk"}, "otlad lnk - eto fajl !!!\r\n", named("lnk")},
      // Before the clash test too.
      {{"a.txt", "a.txt", "b.txt"}, "otlad b.txt - eto fajl !!!\r\n", named("b.txt")},
      // The debug word put first: the text is taken for outfile.
      {{"-d", "a.txt", "b.txt"}, "otlad b.txt - eto fajl !!!\r\n", named("b.txt")},
  };
  for (const Case& c : cases) {
    TempDir folder;
    folder.Write("slovarh.txt", "");
    folder.Write("pravila.txt", "");
    for (const char* text : {"a.txt", "b.txt", "c.txt"}) folder.Write(text, Cp866("текст"));
    ASSERT_TRUE(std::filesystem::create_directory(folder.PathOf("sub")));
    std::filesystem::create_symlink("nothing", folder.PathOf("lnk"));
    const auto before = Contents(folder);
    ProgramRun run;
    run.arguments = c.arguments;
    run.directory = folder.Path();
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 1) << c.arguments.back();
    EXPECT_EQ(result.output, c.console) << c.arguments.back();
    EXPECT_EQ(result.errors, c.errors) << c.arguments.back();
    EXPECT_EQ(Contents(folder), before) << c.arguments.back();
  }
}

// A folder for runs that write every output: the data, a text of several stretches for the
// searches, and the names of the outputs.
class AnalyzerStreams : public AnalyzerCli {
 protected:
  AnalyzerStreams() {
    dir.Write("slovarh.txt", Cp866("кот s cat\r\nкошка x she-cat\r\n"));
    dir.Write("pravila.txt", Cp866("x......... *а s......... * .\r\n"));
    while (text.size() < 300000) text += Cp866("Кошка и кот. Кота нет, кошки тоже.\r\n");
    dir.Write("in.txt", text);
  }
  // The outputs by the options that name them, outfile and the usual report included.
  static std::vector<std::string> NamedOutputs() {
    return {"--table=t.tsv",  "--json=s.json", "--html=p.html",
            "--report=r.txt", "in.txt",        "out.txt"};
  }
  static constexpr const char* kOutputFiles[] = {"out.txt", "r.txt", "t.tsv", "s.json", "p.html"};
  // The same with the output of a file's name (if any) given as "-", and infile too where asked.
  static std::vector<std::string> WithStandardStreams(const std::string& file, bool infile) {
    std::vector<std::string> words = NamedOutputs();
    for (std::string& word : words) {
      const size_t name = word.find('=') + 1;  // 0 for a word that is no option
      if (word.substr(name) == file || (infile && word == "in.txt")) {
        word.replace(name, std::string::npos, "-");
      }
    }
    return words;
  }
  // What each output holds, by its name, and what is not there.
  std::map<std::string, std::string> Outputs() const {
    std::map<std::string, std::string> outputs;
    for (const char* name : kOutputFiles) {
      outputs[name] = dir.Exists(name) ? dir.Read(name) : "(none)";
      std::filesystem::remove(dir.PathOf(name));
    }
    return outputs;
  }
  std::string text;
};

// Infile "-" reads standard input; an output "-" writes standard output, which then holds that
// output's bytes alone, as the file would, while the console goes to standard error.
TEST_F(AnalyzerStreams, TheStandardStreamsStandForFiles) {
  const ProgramResult named = Analyze(NamedOutputs());
  ASSERT_EQ(named.status, 0);
  const std::map<std::string, std::string> written = Outputs();

  ProgramRun run;
  run.directory = dir.Path();
  run.inputPath = dir.PathOf("in.txt");
  // No output on standard output (""), then each in turn; infile named, then standard input.
  for (const std::string name : {"", "out.txt", "r.txt", "t.tsv", "s.json", "p.html"}) {
    for (const bool fromStandardInput : {false, true}) {
      run.arguments = WithStandardStreams(name, fromStandardInput);
      const ProgramResult result = Execute(ANALYZER_PATH, run);
      EXPECT_EQ(result.status, 0) << name;
      std::map<std::string, std::string> expected = written;
      if (name.empty()) {
        EXPECT_EQ(result.output, named.output) << "the console stays";
        EXPECT_EQ(result.errors, "");
      } else {
        EXPECT_TRUE(result.output == written.at(name)) << name;
        EXPECT_EQ(result.errors, named.output) << name;
        expected[name] = "(none)";
      }
      EXPECT_TRUE(Outputs() == expected) << name;
    }
  }
}

// Through a pipe, which cannot be read twice or sought in, any number of searches reads the text,
// and writes what a run on files writes.
TEST_F(AnalyzerStreams, APipeIsReadByAnyNumberOfSearches) {
  SKIP_WITHOUT_POSIX("the pipe is made by /bin/sh");
  std::vector<std::string> arguments = {"--jobs=1"};
  for (const std::string& word : NamedOutputs()) arguments.push_back(word);
  const ProgramResult named = Analyze(arguments);
  ASSERT_EQ(named.status, 0);
  const std::map<std::string, std::string> written = Outputs();
  for (const char* jobs : {"--jobs=1", "--jobs=2", "--jobs=5"}) {
    ProgramRun run;
    run.directory = dir.Path();
    run.arguments = {"-c", "cat in.txt | \"$0\" \"$@\" > out.txt", ANALYZER_PATH, jobs};
    for (const std::string& word : WithStandardStreams("out.txt", true)) {
      run.arguments.push_back(word);
    }
    const ProgramResult piped = Execute("/bin/sh", run);
    EXPECT_EQ(piped.status, 0) << jobs;
    EXPECT_EQ(piped.errors, named.output) << jobs;
    EXPECT_TRUE(Outputs() == written) << jobs;
  }
}

// At most one output is standard output, and standard input and output are compared with the
// other files by the files they are open on; each clash stops the run before anything is written,
// its console line on standard error where an output is standard output.
TEST_F(AnalyzerStreams, TheStandardStreamsInTheClashTest) {
  SKIP_WITHOUT_POSIX("the redirections are made by /bin/sh");
  const auto oneFile = [](const std::string& files, const std::string& remedy) {
    return "analyzer: " + files + " are one file, which the run would write over; " + remedy + "\n";
  };
  const auto both = [](const std::string& outputs, const std::string& remedy) {
    return "analyzer: " + outputs + " are both -, standard output, which takes one output only; " +
           remedy + "\n";
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string redirection;  // of standard input and output, in a shell's words
    std::string console, errors;
  };
  const Case cases[] = {
      {{"in.txt", "-", "--report=-"},
       "",
       "",
       "outfile = - !!!\r\n" + both("outfile and the usage report", "name another outfile")},
      {{"--table=-", "--json=-", "in.txt", "out.txt"},
       "",
       "",
       "- = - !!!\r\n" +
           both("the word stream and the word table", "name another word stream with --json=PATH")},
      {{"--html=-", "in.txt", "-"},
       "",
       "",
       "- = - !!!\r\n" + both("the page and outfile", "name another page with --html=PATH")},
      {{"-", "out.txt"},
       "< out.txt",
       "outfile = - !!!\r\n",
       oneFile("outfile out.txt and infile - (standard input)", "name another outfile")},
      {{"-", "out.txt", "--report=r.txt"},
       "< r.txt",
       "r.txt = - !!!\r\n",
       oneFile("the usage report r.txt and infile - (standard input)",
               "name another report with --report=PATH")},
      {{"in.txt", "-"},
       "1<> in.txt",
       "",
       "outfile = in.txt !!!\r\n" +
           oneFile("outfile - (standard output) and infile in.txt", "name another outfile")},
      {{"--table=-", "in.txt", "out.txt"},
       ">> slovarh.txt",
       "",
       "- = slovarh.txt !!!\r\n" +
           oneFile("the word table - (standard output) and the dictionary slovarh.txt",
                   "name another word table with --table=PATH")},
      {{"-", "-"},
       "< r.txt 1<> r.txt",
       "",
       "outfile = - !!!\r\n" + oneFile("outfile - (standard output) and infile - (standard input)",
                                       "name another outfile")},
      // The debug word comes first.
      {{"in.txt", "-", "in.txt"},
       "",
       "",
       "otlad in.txt - eto fajl !!!\r\nanalyzer: in.txt: the third word names a file; a debug "
       "run takes a word that names none, such as /otlad\n"},
  };
  dir.Write("out.txt", "keep");
  dir.Write("r.txt", "report");
  const auto before = Contents(dir);
  for (const Case& c : cases) {
    ProgramRun run;
    run.arguments = {"-c", "exec \"$0\" \"$@\" " + c.redirection, ANALYZER_PATH};
    run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
    run.directory = dir.Path();
    const ProgramResult result = Execute("/bin/sh", run);
    EXPECT_EQ(result.status, 1) << c.errors;
    EXPECT_EQ(result.output, c.console) << c.errors;
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(Contents(dir), before) << c.errors;
  }
}

// Infile and outfile "-" at a terminal: what is typed is analysed onto the screen, and the
// console lines go to standard error. The two streams on one terminal are no clash.
TEST_F(AnalyzerCli, InfileAndOutfileAtATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "a terminal opened by its name";
#else
  const testing_support::Terminal terminal;
  if (!terminal.Ready()) GTEST_SKIP() << "no pseudo-terminal";
  dir.Write("slovarh.txt", Cp866("кот x cat\r\n"));
  terminal.Type(Cp866("кот.\n") + "\x04");  // a line, then the end of the input
  ProgramRun run;
  run.arguments = {"-", "-"};
  run.directory = dir.Path();
  run.inputPath = run.outputPath = terminal.Name();
  const ProgramResult typed = Execute(ANALYZER_PATH, run);
  EXPECT_EQ(typed.status, 0) << typed.errors;
  EXPECT_EQ(typed.errors, "n_slov=1\r\nOtsortir. slovarh.\r\nn_pravil=0\r\n1\r\n");
  EXPECT_EQ(terminal.Shown(),
            Cp866("кот") + kHeaderEnd + Cp866(" -+++-   0 кот x......... cat\r\n.\n"));
#endif
}

// A file named "-" is given with a path; standard output that takes nothing is a full disk.
TEST_F(AnalyzerCli, AFileNamedDashAndAFullStandardOutput) {
  SKIP_WITHOUT_POSIX("/dev/full");
  dir.Write("-", "text");
  ProgramResult run = Analyze({"./-", "./-.out"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("-.out"), "text");

  ProgramRun full;
  full.arguments = {"./-", "-"};
  full.directory = dir.Path();
  full.outputPath = "/dev/full";
  run = Execute(ANALYZER_PATH, full);
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, kEmptyDataLines +
                            "1\r\nRuntime error 101 at 1002:0040.\r\n"
                            "analyzer: -: No space left on device\n");
}

// Dictionaries and rule books of any size are held; one larger than the memory the program may
// use ends in the fatal stop 203, which says on standard error what could not be held, before
// outfile is touched.
TEST_F(AnalyzerCli, DataTooLargeForMemoryIsTheFatalStop203) {
  SKIP_WITHOUT_POSIX("the limit of a process's address space");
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
    dir.Write("out.txt", "keep");
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 203) << data;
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
  SKIP_WITHOUT_POSIX("the limit of a process's address space");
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

// Every file the run writes is tested against the files it reads and the files it writes before
// it; a clash stops the run before anything is opened, created or changed.
TEST_F(AnalyzerCli, AWrittenFileThatIsAnotherFileOfTheRunStopsBeforeAnythingIsCreated) {
  const auto link = [](const char* target, const char* name) {
    return [=](const TempDir& folder) {
      std::filesystem::create_symlink(target, folder.PathOf(name));
    };
  };
  // What standard error says of a written file and the file of the run it is.
  const auto oneFile = [](const std::string& written, const std::string& other,
                          const std::string& remedy) {
    return "analyzer: " + written + " and " + other +
           " are one file, which the run would write over; " + remedy + "\n";
  };
  const std::string outfileRemedy = "name another outfile";
  const std::string reportRemedy = "name another report with --report=PATH";
  const std::string tableRemedy = "name another word table with --table=PATH";
  const std::string streamRemedy = "name another word stream with --json=PATH";
  const std::string pageRemedy = "name another page with --html=PATH";
  const std::string imageRemedy = "name another image with --prepare=IMAGE";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(const TempDir&)> prepare;
    std::string console, errors;
  };
  const Case cases[] = {
      {"outfile is infile",
       {"in.txt", "in.txt"},
       nullptr,
       "outfile = in.txt !!!\r\n",
       oneFile("outfile in.txt", "infile in.txt", outfileRemedy)},
      {"outfile is infile by another path",
       {"in.txt", "./sub/../in.txt"},
       nullptr,
       "outfile = in.txt !!!\r\n",
       oneFile("outfile ./sub/../in.txt", "infile in.txt", outfileRemedy)},
      {"outfile is the dictionary",
       {"in.txt", "slovarh.txt"},
       nullptr,
       "outfile = slovarh.txt !!!\r\n",
       oneFile("outfile slovarh.txt", "the dictionary slovarh.txt", outfileRemedy)},
      {"outfile is the rules",
       {"in.txt", "sub/../pravila.txt"},
       nullptr,
       "outfile = pravila.txt !!!\r\n",
       oneFile("outfile sub/../pravila.txt", "the rules pravila.txt", outfileRemedy)},
      {"outfile is the report",
       {"in.txt", "protokol.txt", "/otlad"},
       nullptr,
       "outfile = protokol.txt !!!\r\n",
       oneFile("outfile protokol.txt", "the usage report protokol.txt", outfileRemedy)},
      {"outfile is a link to the report, which is not there yet",
       {"in.txt", "lnk"},
       link("protokol.txt", "lnk"),
       "outfile = protokol.txt !!!\r\n",
       oneFile("outfile lnk", "the usage report protokol.txt", outfileRemedy)},
      {"outfile is the dictionary an option names",
       {"--dictionary=sub/d.txt", "in.txt", "sub/d.txt"},
       nullptr,
       "outfile = sub/d.txt !!!\r\n",
       oneFile("outfile sub/d.txt", "the dictionary sub/d.txt", outfileRemedy)},
      {"outfile is the rules an option names",
       {"in.txt", "--rules=./r.txt", "r.txt"},
       nullptr,
       "outfile = ./r.txt !!!\r\n",
       oneFile("outfile r.txt", "the rules ./r.txt", outfileRemedy)},
      {"outfile is the report an option names",
       {"in.txt", "o.txt", "--report=sub/../o.txt"},
       nullptr,
       "outfile = sub/../o.txt !!!\r\n",
       oneFile("outfile o.txt", "the usage report sub/../o.txt", outfileRemedy)},
      {"the report is infile",
       {"protokol.txt", "out.txt"},
       [](const TempDir& folder) { folder.Write("protokol.txt", Cp866("текст\r\n")); },
       "protokol.txt = protokol.txt !!!\r\n",
       oneFile("the usage report protokol.txt", "infile protokol.txt", reportRemedy)},
      {"the report is the dictionary",
       {"in.txt", "out.txt"},
       link("slovarh.txt", "protokol.txt"),
       "protokol.txt = slovarh.txt !!!\r\n",
       oneFile("the usage report protokol.txt", "the dictionary slovarh.txt", reportRemedy)},
      {"the report is the rules",
       {"in.txt", "out.txt"},
       [](const TempDir& folder) {
         std::filesystem::create_hard_link(folder.PathOf("pravila.txt"),
                                           folder.PathOf("protokol.txt"));
       },
       "protokol.txt = pravila.txt !!!\r\n",
       oneFile("the usage report protokol.txt", "the rules pravila.txt", reportRemedy)},
      {"the report an option names is infile",
       {"--report=./in.txt", "in.txt", "out.txt"},
       nullptr,
       "./in.txt = in.txt !!!\r\n",
       oneFile("the usage report ./in.txt", "infile in.txt", reportRemedy)},
      {"the report an option names is the dictionary an option names",
       {"--dictionary=sub/d.txt", "--report=sub/../sub/d.txt", "in.txt", "out.txt"},
       nullptr,
       "sub/../sub/d.txt = sub/d.txt !!!\r\n",
       oneFile("the usage report sub/../sub/d.txt", "the dictionary sub/d.txt", reportRemedy)},
      {"the table is infile",
       {"--table=in.txt", "in.txt", "out.txt"},
       nullptr,
       "in.txt = in.txt !!!\r\n",
       oneFile("the word table in.txt", "infile in.txt", tableRemedy)},
      {"the table is the dictionary",
       {"in.txt", "out.txt", "--table=slovarh.txt"},
       nullptr,
       "slovarh.txt = slovarh.txt !!!\r\n",
       oneFile("the word table slovarh.txt", "the dictionary slovarh.txt", tableRemedy)},
      {"the table is the rules",
       {"in.txt", "out.txt", "--table=sub/../pravila.txt"},
       nullptr,
       "sub/../pravila.txt = pravila.txt !!!\r\n",
       oneFile("the word table sub/../pravila.txt", "the rules pravila.txt", tableRemedy)},
      {"the table is outfile",
       {"in.txt", "out.txt", "--table=./out.txt"},
       nullptr,
       "./out.txt = out.txt !!!\r\n",
       oneFile("the word table ./out.txt", "outfile out.txt", tableRemedy)},
      {"the table is the report",
       {"--report=r.txt", "in.txt", "out.txt", "--table=r.txt"},
       nullptr,
       "r.txt = r.txt !!!\r\n",
       oneFile("the word table r.txt", "the usage report r.txt", tableRemedy)},
      {"the table is tested before the stream",
       {"--json=in.txt", "--table=out.txt", "in.txt", "out.txt"},
       nullptr,
       "out.txt = out.txt !!!\r\n",
       oneFile("the word table out.txt", "outfile out.txt", tableRemedy)},
      {"the stream is infile",
       {"--json=in.txt", "in.txt", "out.txt"},
       nullptr,
       "in.txt = in.txt !!!\r\n",
       oneFile("the word stream in.txt", "infile in.txt", streamRemedy)},
      {"the stream is the rules",
       {"--json=pravila.txt", "in.txt", "out.txt"},
       nullptr,
       "pravila.txt = pravila.txt !!!\r\n",
       oneFile("the word stream pravila.txt", "the rules pravila.txt", streamRemedy)},
      {"the stream is outfile",
       {"in.txt", "out.txt", "--json=out.txt"},
       nullptr,
       "out.txt = out.txt !!!\r\n",
       oneFile("the word stream out.txt", "outfile out.txt", streamRemedy)},
      {"the stream is the report",
       {"in.txt", "out.txt", "--json=protokol.txt"},
       nullptr,
       "protokol.txt = protokol.txt !!!\r\n",
       oneFile("the word stream protokol.txt", "the usage report protokol.txt", streamRemedy)},
      {"the stream is a link to the table",
       {"--table=t.tsv", "--json=w.json", "in.txt", "out.txt"},
       link("t.tsv", "w.json"),
       "w.json = t.tsv !!!\r\n",
       oneFile("the word stream w.json", "the word table t.tsv", streamRemedy)},
      {"the page is infile",
       {"--html=in.txt", "in.txt", "out.txt"},
       nullptr,
       "in.txt = in.txt !!!\r\n",
       oneFile("the page in.txt", "infile in.txt", pageRemedy)},
      {"the page is the dictionary",
       {"--html=./slovarh.txt", "in.txt", "out.txt"},
       nullptr,
       "./slovarh.txt = slovarh.txt !!!\r\n",
       oneFile("the page ./slovarh.txt", "the dictionary slovarh.txt", pageRemedy)},
      {"the page is outfile",
       {"in.txt", "out.txt", "--html=out.txt"},
       nullptr,
       "out.txt = out.txt !!!\r\n",
       oneFile("the page out.txt", "outfile out.txt", pageRemedy)},
      {"the page is the report",
       {"in.txt", "out.txt", "--html=sub/../protokol.txt"},
       nullptr,
       "sub/../protokol.txt = protokol.txt !!!\r\n",
       oneFile("the page sub/../protokol.txt", "the usage report protokol.txt", pageRemedy)},
      {"the page is the table",
       {"--table=t.tsv", "--html=t.tsv", "in.txt", "out.txt"},
       nullptr,
       "t.tsv = t.tsv !!!\r\n",
       oneFile("the page t.tsv", "the word table t.tsv", pageRemedy)},
      {"the page is a link to the stream",
       {"--json=w.json", "--html=p.html", "in.txt", "out.txt"},
       link("w.json", "p.html"),
       "p.html = w.json !!!\r\n",
       oneFile("the page p.html", "the word stream w.json", pageRemedy)},
      {"the stream is tested before the page",
       {"--html=out.txt", "--json=in.txt", "in.txt", "out.txt"},
       nullptr,
       "in.txt = in.txt !!!\r\n",
       oneFile("the word stream in.txt", "infile in.txt", streamRemedy)},
      {"the image prepared is the dictionary",
       {"--prepare=slovarh.txt"},
       nullptr,
       "slovarh.txt = slovarh.txt !!!\r\n",
       oneFile("the image slovarh.txt", "the dictionary slovarh.txt", imageRemedy)},
      {"the image prepared is the rules an option names, which are not there",
       {"--rules=sub/r.txt", "--prepare=./sub/r.txt"},
       nullptr,
       "./sub/r.txt = sub/r.txt !!!\r\n",
       oneFile("the image ./sub/r.txt", "the rules sub/r.txt", imageRemedy)},
      {"outfile is the image read",
       {"--data=ru.img", "in.txt", "sub/../ru.img"},
       nullptr,
       "outfile = ru.img !!!\r\n",
       oneFile("outfile sub/../ru.img", "the image ru.img", outfileRemedy)},
      {"the report is the image read",
       {"--data=protokol.txt", "in.txt", "out.txt"},
       nullptr,
       "protokol.txt = protokol.txt !!!\r\n",
       oneFile("the usage report protokol.txt", "the image protokol.txt", reportRemedy)},
      {"the page is a link to the image read",
       {"--data=ru.img", "--html=p.html", "in.txt", "out.txt"},
       link("ru.img", "p.html"),
       "p.html = ru.img !!!\r\n",
       oneFile("the page p.html", "the image ru.img", pageRemedy)},
      {"the stream and the table are one new file, the stream's named through /proc/self/cwd",
       {"--json=/proc/self/cwd/w.out", "--table=w.out", "in.txt", "out.txt"},
       nullptr,
       "/proc/self/cwd/w.out = w.out !!!\r\n",
       oneFile("the word stream /proc/self/cwd/w.out", "the word table w.out", streamRemedy)},
      {"the stream is outfile through a link to the working folder",
       {"--json=ld/o.out", "in.txt", "o.out"},
       link(".", "ld"),
       "ld/o.out = o.out !!!\r\n",
       oneFile("the word stream ld/o.out", "outfile o.out", streamRemedy)},
      {"outfile is the report through a link to the working folder",
       {"in.txt", "ld/protokol.txt"},
       link(".", "ld"),
       "outfile = protokol.txt !!!\r\n",
       oneFile("outfile ld/protokol.txt", "the usage report protokol.txt", outfileRemedy)},
      {"the table is the report through a link to the working folder",
       {"--table=ld/protokol.txt", "in.txt", "out.txt"},
       link(".", "ld"),
       "ld/protokol.txt = protokol.txt !!!\r\n",
       oneFile("the word table ld/protokol.txt", "the usage report protokol.txt", tableRemedy)},
      {"the stream is the table, \"..\" taken after a link to a deeper folder",
       {"--json=up/../n1", "--table=deep/n1", "in.txt", "out.txt"},
       [](const TempDir& folder) {
         std::filesystem::create_directories(folder.PathOf("deep/er"));
         std::filesystem::create_symlink("deep/er", folder.PathOf("up"));
       },
       "up/../n1 = deep/n1 !!!\r\n",
       oneFile("the word stream up/../n1", "the word table deep/n1", streamRemedy)},
  };
  for (const Case& c : cases) {
    // Each case that prepares a folder makes links; /proc is a POSIX system's.
    if (!testing_support::kPosixSystem &&
        (c.prepare || c.arguments.front().find("/proc/") != std::string::npos)) {
      continue;
    }
    TempDir folder;
    folder.Write("in.txt", Cp866("текст\r\n"));
    folder.Write("slovarh.txt", "dom s house\r\n");
    folder.Write("pravila.txt", "; none\r\n");
    ASSERT_TRUE(std::filesystem::create_directory(folder.PathOf("sub")));
    if (c.prepare) c.prepare(folder);
    const auto before = Contents(folder);
    ProgramRun run;
    run.arguments = c.arguments;
    run.directory = folder.Path();
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.output, c.console) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
    EXPECT_EQ(Contents(folder), before) << c.name;
  }
}

// Run in a folder reached through a link, a file named through the link's path and by a name in
// the working folder is one file, though the working folder's own path is the real one.
TEST_F(AnalyzerCli, AClashIsFoundInAWorkingFolderReachedThroughALink) {
  SKIP_WITHOUT_POSIX("symbolic links");
  const TempDir top;
  ASSERT_TRUE(std::filesystem::create_directory(top.PathOf("real")));
  std::filesystem::create_symlink("real", top.PathOf("lnk"));
  top.Write("real/in.txt", Cp866("текст\r\n"));
  top.Write("real/slovarh.txt", "dom s house\r\n");
  top.Write("real/pravila.txt", "; none\r\n");
  const std::string linked = top.PathOf("lnk");
  struct Case {
    std::vector<std::string> arguments;
    std::string console, errors;
  };
  const Case cases[] = {
      {{"--table=" + linked + "/w.tsv", "--json=w.tsv", "in.txt", "out.txt"},
       "w.tsv = " + linked + "/w.tsv !!!\r\n",
       "analyzer: the word stream w.tsv and the word table " + linked +
           "/w.tsv are one file, which the run would write over; name another word stream with "
           "--json=PATH\n"},
      {{"in.txt", linked + "/protokol.txt"},
       "outfile = protokol.txt !!!\r\n",
       "analyzer: outfile " + linked +
           "/protokol.txt and the usage report protokol.txt are one file, which the run would "
           "write over; name another outfile\n"},
  };
  const auto before = Contents(top);
  for (const Case& c : cases) {
    ProgramRun run;
    run.arguments = c.arguments;
    run.directory = linked;
    const ProgramResult result = Execute(ANALYZER_PATH, run);
    EXPECT_EQ(result.status, 1) << c.arguments.front();
    EXPECT_EQ(result.output, c.console) << c.arguments.front();
    EXPECT_EQ(result.errors, c.errors) << c.arguments.front();
    EXPECT_EQ(Contents(top), before) << c.arguments.front();
  }
}

TEST_F(AnalyzerCli, AConsoleThatTakesNothingIsADiskFull) {
  SKIP_WITHOUT_POSIX("/dev/full");
  dir.Write("in.txt", "abc");
  ProgramRun run;
  run.arguments = {"in.txt", "out.txt"};
  run.directory = dir.Path();
  run.outputPath = "/dev/full";
  EXPECT_EQ(Execute(ANALYZER_PATH, run).status, 101);
}

}  // namespace
