// The whole analyzer, run in memory, on small dictionaries, rule books and texts: outfile, console
// and report compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reference/agreement.h"
#include "reference/memory_job.h"
#include "tests/support/cp866.h"

namespace {

using testing_support::Cp866;

struct Outcome {
  int status;
  std::string outfile, console, report;
};

// Dictionary, rules and text are written in UTF-8 and analyzed in CP866; lines end in CR LF.
Outcome Analyze(const std::string& dictionary, const std::string& rules, const std::string& text,
                bool debugMode = false, int64_t maxForms = cp_tools::kDefaultMaxForms) {
  const std::string cp866Dictionary = Cp866(dictionary);
  const std::string cp866Rules = Cp866(rules);
  const std::string cp866Text = Cp866(text);
  const analyzer::MemoryOutcome outcome = analyzer::AnalyzeInMemory(
      {cp866Dictionary, cp866Rules, cp866Text}, {.debugMode = debugMode, .maxForms = maxForms});
  return {outcome.status, outcome.outfile, outcome.console,
          outcome.reported ? outcome.report : "(none)"};
}

std::string Header(const std::string& word) {
  return Cp866(word) + " ----------------\r\n";
}
std::string Line(const std::string& utf8) {
  return Cp866(utf8) + "\r\n";
}

std::string ReportLine(const std::string& entryText, int line, int hits) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, " %4d %5d", line, hits);
  const std::string text = Cp866(entryText);
  return text + std::string(text.size() < 45 ? 45 - text.size() : 0, ' ') + numbers + "\r\n";
}

std::string Console(int dictionaryEntries, int rules, const std::string& after = "1\r\n") {
  return "n_slov=" + std::to_string(dictionaryEntries) +
         "\r\nOtsortir. slovarh.\r\nn_pravil=" + std::to_string(rules) + "\r\n" + after;
}

const std::string kCat = "кот s cat\r\n";
// котами -> кота (rule 1) -> кот (rule 2)
const std::string kChainRules =
    "; plural instrumental to genitive, then genitive to the noun\r\n"
    "x......... *ами i......... *а .\r\n"
    "i......... *а s......... * .\r\n";

TEST(AnalyzerSearch, AWordFoundDirectly) {
  const Outcome outcome = Analyze("мама x mother\r\n", "", "мама.");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.outfile, Header("мама") + Line(" -+++-   0 мама x......... mother") + ".");
  EXPECT_EQ(outcome.console, Console(1, 0));
  EXPECT_EQ(outcome.report, ReportLine("мама x mother", 1, 1));
}

TEST(AnalyzerSearch, AChainOfRulesIndentsDeeper) {
  Outcome outcome = Analyze(kCat, kChainRules, "котами ");
  EXPECT_EQ(outcome.outfile, Header("котами") + Line("   -+++-   2 кот s......... cat") + " ");
  EXPECT_EQ(outcome.report, ReportLine("кот s cat", 1, 1));

  // Debug mode lists the rules and adds the misses.
  outcome = Analyze(kCat, kChainRules, "котами ", true);
  EXPECT_EQ(outcome.outfile, Line("    1/x........./i........./*ами/*а/./") +
                                 Line("    2/i........./s........./*а/*/./") + Header("котами") +
                                 Line(" -----   0 котами x.........") +
                                 Line("  -----   1 кота i.........") +
                                 Line("   -+++-   2 кот s......... cat") + " ");
}

// A dictionary and a rule book read the same whatever their line ends: CR LF, LF as on Unix,
// CR alone, or a mix of them.
TEST(AnalyzerSearch, DataFilesWithAnyLineEndsReadAlike) {
  const auto withEnds = [](std::string text, const std::string& end) {
    std::string out;
    for (size_t at; (at = text.find("\r\n")) != std::string::npos; text.erase(0, at + 2)) {
      out += text.substr(0, at) + end;
    }
    return out + text;
  };
  const std::string dictionary = kCat + "кошка x she-cat\r\n";
  const Outcome expected = Analyze(dictionary, kChainRules, "котами кошка ");
  ASSERT_EQ(expected.report, ReportLine("кот s cat", 1, 1) + ReportLine("кошка x she-cat", 2, 1));
  for (const std::string end : {"\n", "\r"}) {
    const Outcome outcome =
        Analyze(withEnds(dictionary, end), withEnds(kChainRules, end), "котами кошка ");
    EXPECT_EQ(outcome.outfile, expected.outfile);
    EXPECT_EQ(outcome.console, expected.console);
    EXPECT_EQ(outcome.report, expected.report);
  }
  const Outcome mixed =
      Analyze("кот s cat\nкошка x she-cat\r",
              "; mixed\r\n" + withEnds(kChainRules.substr(kChainRules.find('\n') + 1), "\n"),
              "котами кошка ");
  EXPECT_EQ(mixed.outfile, expected.outfile);
  EXPECT_EQ(mixed.report, expected.report);
}

TEST(AnalyzerSearch, AnEntryCountsOncePerRunAndEveryRunCounts) {
  const std::string twice = "x......... *ы s......... * .\r\nx......... *ы s......... * .\r\n";
  Outcome outcome = Analyze(kCat, twice, "коты коты ");
  const std::string block = Line("  -+++-   1 кот s......... cat");
  EXPECT_EQ(outcome.outfile, Header("коты") + block + " " + Header("коты") + block + " ");
  EXPECT_EQ(outcome.report, ReportLine("кот s cat", 1, 2));

  outcome = Analyze(kCat, twice, "коты ", true);
  EXPECT_EQ(outcome.outfile.substr(outcome.outfile.find(Header("коты"))),
            Header("коты") + Line(" -----   0 коты x.........") + block +
                Line("  -***-   2 кот s......... cat") + " ");
  EXPECT_EQ(outcome.report, ReportLine("кот s cat", 1, 1));
}

TEST(AnalyzerSearch, AYeVariantFindsItsEntry) {
  const Outcome outcome = Analyze("ёлка x fir\r\nлес x forest\r\n", "", "елка, лес!");
  EXPECT_EQ(outcome.outfile, Header("елка") + Line(" -+++-   0 ёлка x......... fir") + "," +
                                 Header(" лес") + Line(" -+++-   0 лес x......... forest") + "!");
  EXPECT_EQ(outcome.report, ReportLine("ёлка x fir", 1, 1) + ReportLine("лес x forest", 2, 1));
}

// The text's capitals are lower-cased, Ё to ё like every other; the dictionary is read as it
// stands, and a word with ё gets no е-variants, so the capital entry is reached by nothing.
TEST(AnalyzerSearch, CapitalYoIsLowerCasedLikeEveryCapital) {
  const std::string dictionary = "ёлка x fir\r\nёжик x hedgehog\r\nещё x more\r\nЁлё x capital\r\n";
  const std::string text = "ЁЛКА, Ёжик, ЕЩЁ Ёле.";
  const Outcome outcome = Analyze(dictionary, "", text);
  EXPECT_EQ(outcome.outfile, Header("ёлка") + Line(" -+++-   0 ёлка x......... fir") + "," +
                                 Header(" ёжик") + Line(" -+++-   0 ёжик x......... hedgehog") +
                                 "," + Header(" ещё") + Line(" -+++-   0 ещё x......... more") +
                                 Header(" ёле") + ".");
  EXPECT_EQ(outcome.report, ReportLine("ёлка x fir", 1, 1) + ReportLine("ёжик x hedgehog", 2, 1) +
                                ReportLine("ещё x more", 3, 1) + ReportLine("Ёлё x capital", 4, 0));
  // The same in UTF-8 and with several searches, in debug mode.
  const std::string cp866Dictionary = Cp866(dictionary);
  const std::string cp866Text = Cp866(text);
  EXPECT_EQ(reference::RunUnderEverySetting(
                {.inputs = {cp866Dictionary, "", cp866Text}, .debugMode = true})
                .disagreement,
            "");
}

TEST(AnalyzerSearch, RuleNumbersFillThreeColumnsAndWiderOnesAreWrittenWhole) {
  for (const auto& [rule, line] : {std::pair{100, "  -+++- 100 кот s......... cat"},
                                   std::pair{12345, "  -+++- 12345 кот s......... cat"}}) {
    std::string rules;
    for (int i = 1; i < rule; ++i) rules += "y......... нет s......... * .\r\n";
    rules += "x......... * s......... * .\r\n";
    const Outcome outcome = Analyze(kCat, rules, "кот ");
    EXPECT_EQ(outcome.outfile, Header("кот") + Line(line) + " ");
  }
}

TEST(AnalyzerSearch, AnUnknownProcedureStopsTheRunAndKeepsTheOutput) {
  const Outcome outcome = Analyze(kCat, "x......... папа s......... * BAD\r\n", "кот папа мама ");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.outfile, Header("кот") + " " + Header("папа"));
  EXPECT_EQ(outcome.console, Console(1, 1, "1\r\napply: neizw. procedura i=1 /BAD/ !!!\r\n"));
  EXPECT_EQ(outcome.report, "(none)");
}

TEST(AnalyzerSearch, ASuspiciousRuleIsReportedEachTimeItApplies) {
  const Outcome outcome = Analyze(kCat, "x......... *ик s......... кот .\r\n", "котик котик ");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, Console(1, 1,
                                     "1\r\n" + Line("/кот/ - podozr. prawilo !!!") +
                                         Line("/кот/ - podozr. prawilo !!!")));
  EXPECT_EQ(outcome.report, ReportLine("кот s cat", 1, 2));
}

TEST(AnalyzerSearch, CyclesAreCutWithAWarning) {
  // A rule that gives the form back, and one that grows the word until the 25-letter cut.
  const Outcome outcome = Analyze(kCat,
                                  "x......... * x......... * .\r\ns......... * s......... *а .\r\n"
                                  "x......... кот s......... кот .\r\n",
                                  "кот ");
  EXPECT_EQ(outcome.status, 0);
  std::string expectedConsole = "1\r\n" + Line("derive: tsikl, prawilo i=1 /кот/x........./ !!!") +
                                Line("/кот/ - podozr. prawilo !!!");
  std::string longest = "кот";
  while (longest.size() < 2 * 25) longest += "а";
  expectedConsole += Line("derive: tsikl, prawilo i=2 /" + longest + "/s........./ !!!");
  EXPECT_EQ(outcome.console, Console(1, 3, expectedConsole));
  EXPECT_EQ(outcome.report, ReportLine("кот s cat", 1, 1));
}

TEST(AnalyzerSearch, DepthIsBoundedAt100) {
  // Rule k takes signature k-1 to signature k, so a form changes with every level.
  const auto signature = [](int k) {
    char text[32];
    std::snprintf(text, sizeof text, "n%03d......", k);
    return k == 0 ? std::string("x.........") : std::string(text);
  };
  std::string rules;
  for (int k = 1; k <= 150; ++k) rules += signature(k - 1) + " * " + signature(k) + " * .\r\n";
  const Outcome outcome = Analyze(kCat, rules, "кот ");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(
      outcome.console,
      Console(1, 150, "1\r\n" + Line("derive: glubina 100, prawilo i=99 /кот/n099....../ !!!")));
}

// A word's search counts the forms of all its runs; where one more is due past the bound, it
// ends with a warning, keeping the lines it wrote and the hits it reached, and the text goes on.
TEST(AnalyzerSearch, AWordsSearchEndsAtItsBoundOfForms) {
  // Words that begin with м grow without end: ма, маа, мааа, ...
  const std::string growing =
      "x......... м* x......... м*а .\r\nx......... м* x......... м*б .\r\n";
  // ёлка -> ёлк -> ёл, three forms; елка the same, then its е-variant ёлка.
  const std::string shortening =
      "x......... *ка y......... *к .\r\ny......... *к z......... * .\r\n";
  std::string longWord;
  for (int i = 0; i < 30; ++i) longWord += "е";
  struct Case {
    const char* name;
    std::string dictionary, rules, text;
    int64_t maxForms;
    std::string outfile, warnings, report;
  };
  const Case cases[] = {
      {"inside a run, after a hit", "маа x m\r\nпапа x dad\r\n", growing, "ма папа.", 3,
       Header("ма") + Line("  -+++-   1 маа x......... m") + " " + Header("папа") +
           Line(" -+++-   0 папа x......... dad") + ".",
       Line("derive: predel 3 form, slovo /ма/ !!!"),
       ReportLine("маа x m", 1, 1) + ReportLine("папа x dad", 2, 1)},
      {"between the runs of the е-variants", "ёле x a\r\nелё x b\r\n", "", "еле.", 2,
       Header("еле") + Line(" -+++-   0 ёле x......... a") + ".",
       Line("derive: predel 2 form, slovo /еле/ !!!"),
       ReportLine("ёле x a", 1, 1) + ReportLine("елё x b", 2, 0)},
      {"the bound reached with no form more due", "ёле x a\r\nелё x b\r\n", "", "еле.", 3,
       Header("еле") + Line(" -+++-   0 ёле x......... a") + Line(" -+++-   0 елё x......... b") +
           ".",
       "", ReportLine("ёле x a", 1, 1) + ReportLine("елё x b", 2, 1)},
      {"a kept run that would cross the bound is searched", "ёл z fir\r\n", shortening,
       "ёлка елка.", 5,
       Header("ёлка") + Line("   -+++-   2 ёл z......... fir") + " " + Header("елка") + ".",
       Line("derive: predel 5 form, slovo /елка/ !!!"), ReportLine("ёл z fir", 1, 1)},
      {"the warning names the whole word", "", "", longWord + ".", 1, Header(longWord) + ".",
       Line("derive: predel 1 form, slovo /" + longWord + "/ !!!"), ""},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Analyze(c.dictionary, c.rules, c.text, false, c.maxForms);
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(outcome.outfile, c.outfile) << c.name;
    EXPECT_EQ(outcome.console,
              Console(static_cast<int>(std::count(c.dictionary.begin(), c.dictionary.end(), '\n')),
                      static_cast<int>(std::count(c.rules.begin(), c.rules.end(), '\n')),
                      "1\r\n" + c.warnings))
        << c.name;
    EXPECT_EQ(outcome.report, c.report) << c.name;
    // Searched and given again from the run cache, by one search and by several, in debug mode
    // and in UTF-8.
    const std::string dictionary = Cp866(c.dictionary), rules = Cp866(c.rules),
                      text = Cp866(c.text + " " + c.text);
    for (const bool debugMode : {false, true}) {
      EXPECT_EQ(
          reference::RunUnderEverySetting(
              {.inputs = {dictionary, rules, text}, .debugMode = debugMode, .maxForms = c.maxForms})
              .disagreement,
          "")
          << c.name;
    }
  }
}

// Without --max-forms the bound is a million forms: a search of a million and some distinct
// forms, which writes nothing on its way, ends there.
TEST(AnalyzerSearch, TheBoundIsAMillionFormsUnlessSet) {
  // Rule pairs take the signature's level k-1 to k, adding а or б: 2^20 - 1 forms in all.
  const auto level = [](int k) {
    if (k == 0) return std::string("x.........");
    return std::string(k < 10 ? "n0" : "n") + std::to_string(k) + ".......";
  };
  std::string rules;
  for (int k = 1; k <= 19; ++k) {
    for (const char* letter : {"а", "б"})
      rules += level(k - 1) + " * " + level(k) + " *" + letter + " .\r\n";
  }
  Outcome outcome = Analyze("", rules, "м.");
  EXPECT_EQ(outcome.outfile, Header("м") + ".");
  EXPECT_EQ(outcome.console,
            Console(0, 38, "1\r\n" + Line("derive: predel 1000000 form, slovo /м/ !!!")));
  outcome = Analyze("", rules, "м.", false, 1048575);
  EXPECT_EQ(outcome.console, Console(0, 38));
}

TEST(AnalyzerSearch, AMegabyteOfTextThroughAHundredRulesFinishes) {
  const char* stems[] = {"кот", "дом", "мам", "книг", "рук", "стол", "окн", "лес"};
  const char* endings[] = {"а", "ы", "ами", "ах", "ом", "у", "е", "ой", "ям", "ей"};
  // The signature of the forms of one group of rules.
  const auto group = [](int digit) {
    return std::string{'i', static_cast<char>('0' + digit)} + "........";
  };
  std::string dictionary, rules, text;
  for (const char* stem : stems) dictionary += std::string(stem) + " s noun\r\n";
  for (int k = 0; k < 100; ++k) {
    const std::string ending = endings[k % 10];
    const std::string from = k < 10 ? "x........." : group(k % 10);
    rules += from + " *" + ending + " " + (k < 90 ? group(k / 10) : "s.........") + " *" +
             (k % 3 == 0 ? "" : ending) + " .\r\n";
  }
  for (unsigned i = 0; text.size() < 1'000'000; ++i) {
    text += std::string(stems[i % 8]) + endings[(i / 8) % 10] + (i % 13 == 0 ? ".\r\n" : " ");
  }
  const Outcome outcome = Analyze(dictionary, rules, text);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_GT(outcome.outfile.size(), text.size());
}

TEST(AnalyzerSearch, AnEmptyDictionaryGivesAnEmptyReport) {
  const Outcome outcome = Analyze("", kChainRules, "котами ");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.outfile, Header("котами") + " ");
  EXPECT_EQ(outcome.report, "");
}

}  // namespace
