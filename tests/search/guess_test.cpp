// The guesses for words that reach no entry, through the whole analyzer in memory: outfile byte
// for byte, and what the guesses leave alone (the report, the counts of --stats, every output
// without --guess).
#include "analyzer/search/guess.h"

#include <gtest/gtest.h>

#include <string>

#include "analyzer/data/lexicon.h"
#include "analyzer/data/rule_book.h"
#include "analyzer/search/search_setup.h"
#include "common/byte_stream.h"
#include "reference/agreement.h"
#include "reference/memory_job.h"
#include "tests/support/cp866.h"

namespace {

using testing_support::Cp866;

// The expected line that opens a word's block in the outfile. The cases pass the word in small
// letters even where the text has a capital, because the outfile heads Мошку as мошку.
std::string Header(const std::string& word) {
  return Cp866(word) + " ----------------\r\n";
}
std::string Guess(const std::string& word, char classLetter) {
  return Cp866(" -?\?\?-   0 " + word + " " + classLetter + "......... guess\r\n");
}

// Runs the analyzer on inputs written in UTF-8, converting them to CP866 first. The converted
// strings are named locals so that they last through the call; they are gone when the caller reads
// the outcome.
analyzer::MemoryOutcome AnalyzeWith(const std::string& dictionary, const std::string& rules,
                                    const std::string& text, analyzer::JobSettings settings) {
  const std::string d = Cp866(dictionary), r = Cp866(rules), t = Cp866(text);
  return analyzer::AnalyzeInMemory({d, r, t}, settings);
}

// The inputs are UTF-8 and are converted by AnalyzeWith, while outfile is already in CP866, since
// Header and Guess convert what they build. Any letters written directly into outfile must go
// through Cp866 too.
struct GuessCase {
  const char* name;
  std::string dictionary, rules, text;
  std::string outfile;  // with --guess
};

// Takes a text form (class x) ending in у to a form of class s ending in а: мошку leaves мошк for
// the star and becomes мошка. These strings must stay above the tables that use them, because
// globals of one source file are initialised in the order of their definitions.
const std::string kAccusative = "x......... *у s......... *а .\r\n";
// A rule that gives a word a longer lemma (д as a form of дой, borne out by удой), and an entry of
// the text's class that bears the word itself out.
const std::string kInitials = "удой s yield\r\nсад x garden\r\n";
// The input side is a bare star, so the rule fits text words of whatever ending and adds ой: д
// becomes дой. The result has class s, which the rule does not take as input, so it is not applied
// again.
const std::string kLonger = "x......... * s......... *ой .\r\n";

// Guesses are ranked by the letters they share with the end of an entry of their class. Against
// кошка, мошка shares ошка, four letters; мошь shares two with мышь, and мошку two with лапку, so
// мошка leads. For мышу the rule gives мыша, which shares just the а that the rule itself added,
// so nothing is guessed. In the case of three guesses the rules for w, z, y and s all tie at four
// letters; book order decides and s drops out, although its entry is first in the dictionary.
const GuessCase kCases[] = {
    {"a rule's form borne out by an entry of its class", "кошка s cat\r\n", kAccusative, "мошку.",
     Header("мошку") + Guess("мошка", 's') + "."},
    {"a word that reaches an entry is not guessed", "кошка s cat\r\n", kAccusative, "кошку.",
     Header("кошку") + Cp866("  -+++-   1 кошка s......... cat\r\n") + "."},
    {"no stem letter borne out, no guess", "кошка s cat\r\n", kAccusative, "мышу.",
     Header("мышу") + "."},
    {"the longest shared ending first; the word itself held against its class",
     "кошка s cat\r\nмышь m mouse\r\nлапку x paw\r\n",
     kAccusative + "x......... *ку m......... *ь .\r\n", "мошку.",
     Header("мошку") + Guess("мошка", 's') + Guess("мошь", 'm') + Guess("мошку", 'x') + "."},
    {"among equals book order, and a word and class once", "кошка s cat\r\nкошка z cat\r\n",
     kAccusative + "x......... *у z......... *а .\r\n" + kAccusative, "мошку.",
     Header("мошку") + Guess("мошка", 's') + Guess("мошка", 'z') + "."},
    {"three guesses at most", "кошка s cat\r\nкошка z cat\r\nкошка y cat\r\nкошка w cat\r\n",
     "x......... *у w......... *а .\r\nx......... *у z......... *а .\r\n"
     "x......... *у y......... *а .\r\n" +
         kAccusative,
     "мошку.",
     Header("мошку") + Guess("мошка", 'w') + Guess("мошка", 'z') + Guess("мошка", 'y') + "."},
    {"an е-variant that reaches an entry leaves nothing to guess", "ёж x hedgehog\r\n", "", "еж.",
     Header("еж") + Cp866(" -+++-   0 ёж x......... hedgehog\r\n") + "."},
    {"a capitalised word is taken for a name: the guesses no longer than it first, in their order",
     kInitials, kLonger, "Д, д; Ш",
     Header("д") + Guess("д", 'x') + Guess("дой", 's') + ", " + Header("д") + Guess("дой", 's') +
         Guess("д", 'x') + "; " + Header("ш")},
    {"a capitalised word longer than the stretches of the text that cut it",
     "фамилияой s n\r\nфамилия x n\r\n", kLonger, "Длиннаясуперфамилия длиннаясуперфамилия",
     Header("длиннаясуперфамилия") + Guess("длиннаясуперфамилия", 'x') +
         Guess("длиннаясуперфамилияой", 's') + " " + Header("длиннаясуперфамилия") +
         Guess("длиннаясуперфамилияой", 's') + Guess("длиннаясуперфамилия", 'x')},
    {"each unknown word of a text", "кошка s cat\r\n", kAccusative, "мошку и кошку и Мошку",
     Header("мошку") + Guess("мошка", 's') + " " + Header("и") + " " + Header("кошку") +
         Cp866("  -+++-   1 кошка s......... cat\r\n") + " " + Header("и") + " " + Header("мошку") +
         Guess("мошка", 's')},
};

// The whole outfile is compared, so the punctuation and spaces copied from the text between the
// words' blocks are checked along with the guesses.
TEST(Guess, OutfileHoldsTheGuessesOfTheWordsThatReachNoEntry) {
  for (const GuessCase& c : kCases) {
    const analyzer::MemoryOutcome outcome =
        AnalyzeWith(c.dictionary, c.rules, c.text, {.guess = true});
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(outcome.outfile, c.outfile) << c.name;
  }
}

// Looks for the guess marker alone, so a failure here means that a guess was written without being
// asked for, whatever else the outfile holds.
TEST(Guess, WithoutTheOptionNothingIsGuessed) {
  for (const GuessCase& c : kCases) {
    const analyzer::MemoryOutcome outcome = AnalyzeWith(c.dictionary, c.rules, c.text, {});
    EXPECT_EQ(outcome.outfile.find("-?\?\?-"), std::string::npos) << c.name;
  }
}

// Both runs ask for the counts and differ in the guess option alone, so a difference in the report
// or the console can come from nothing but the guessing.
TEST(Guess, TheReportAndTheCountsLeaveTheGuessesOut) {
  for (const GuessCase& c : kCases) {
    const analyzer::MemoryOutcome plain =
        AnalyzeWith(c.dictionary, c.rules, c.text, {.stats = true});
    const analyzer::MemoryOutcome guessed =
        AnalyzeWith(c.dictionary, c.rules, c.text, {.stats = true, .guess = true});
    EXPECT_EQ(guessed.report, plain.report) << c.name;
    EXPECT_EQ(guessed.console, plain.console) << c.name;
  }
}

TEST(Guess, InDebugModeTheGuessesFollowTheWordsTrace) {
  const GuessCase& c = kCases[0];
  const analyzer::MemoryOutcome plain =
      AnalyzeWith(c.dictionary, c.rules, c.text, {.debugMode = true});
  const analyzer::MemoryOutcome guessed =
      AnalyzeWith(c.dictionary, c.rules, c.text, {.debugMode = true, .guess = true});
  // An empty outfile would make size() - 1 below wrap round to a huge position, so the test has to
  // stop here rather than go on.
  ASSERT_FALSE(plain.outfile.empty());
  std::string expected = plain.outfile;
  // The text of this case is one word and a full stop, and the stop is the last byte of the
  // outfile. Inserting before that byte puts the guess after the word's whole trace and ahead of
  // the text that follows the word.
  expected.insert(expected.size() - 1, Guess("мошка", 's'));
  EXPECT_EQ(guessed.outfile, expected);
}

TEST(Guess, EverySettingGivesTheSameGuesses) {
  for (const GuessCase& c : kCases) {
    const std::string d = Cp866(c.dictionary), r = Cp866(c.rules);
    std::string text;
    // Repeating the text makes the same words come back many times in one run, so a repeated word
    // must get the same guesses as at its first occurrence, and there is more text to share out
    // among several jobs.
    for (int i = 0; i < 20; ++i) text += c.text + "\r\n";
    const std::string t = Cp866(text);
    for (const bool debugMode : {false, true}) {
      EXPECT_EQ(reference::RunUnderEverySetting(
                    {.inputs = {d, r, t}, .debugMode = debugMode, .guess = true})
                    .disagreement,
                "")
          << c.name;
    }
    // Here the two outcomes are compared as wholes, not by their outfiles alone. The views of d, r
    // and t serve both runs, so the strings must outlive them.
    const analyzer::MemoryOutcome one = analyzer::AnalyzeInMemory({d, r, t}, {.guess = true});
    const analyzer::MemoryOutcome three =
        analyzer::AnalyzeInMemory({d, r, t}, {.jobs = 3, .guess = true});
    EXPECT_EQ(three, one) << c.name;
  }
}

}  // namespace

namespace {

// The word table and the word stream of a text with --guess: exact bytes, the same for one
// search and three.
struct WordOutputCase {
  // Unlike GuessCase, the expected texts are compared as they stand: the inputs go in as CP866 but
  // the table and the stream come out in UTF-8, so these must not be passed through Cp866.
  const char* name;
  std::string dictionary, rules, text;
  std::string table, stream;  // in UTF-8
};

// Eight columns separated by tabs, with lines ending in a bare line feed, unlike the outfile's. A
// row with nothing found still has all its tabs, as the row for мышу shows.
const std::string kTableHeading = "count\tword\tentry\tclass\tnote\tline\tvariant\trules\n";

// Offsets count bytes of the CP866 text, one to a letter: in "мошку кошку мошку" the words start
// at 0, 6 and 12. The table merges the occurrences of a word and repeats its count on the row of
// each guess, so the two rows for д both say 3 and the column must not be summed. The stream keeps
// the occurrences apart, with the text as written beside the word in small letters.
const WordOutputCase kWordOutputCases[] = {
    {"a guess by a rule gives the rule; a known word beside it its line", "кошка s cat\r\n",
     kAccusative, "мошку кошку мошку",
     kTableHeading + "2\tмошку\tмошка\ts\tguess\t0\t\t1\n" + "1\tкошку\tкошка\ts\tcat\t1\t\t1\n",
     "{\"offset\":0,\"text\":\"мошку\",\"word\":\"мошку\",\"entries\":[{\"entry\":\"мошка\","
     "\"class\":\"s\",\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[1]}]}\n"
     "{\"offset\":6,\"text\":\"кошку\",\"word\":\"кошку\",\"entries\":[{\"entry\":\"кошка\","
     "\"class\":\"s\",\"note\":\"cat\",\"line\":1,\"variant\":\"\",\"rules\":[1]}]}\n"
     "{\"offset\":12,\"text\":\"мошку\",\"word\":\"мошку\",\"entries\":[{\"entry\":\"мошка\","
     "\"class\":\"s\",\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[1]}]}\n"},
    {"every guess a row and an entry, best first; the word itself with no rule",
     "кошка s cat\r\nмышь m mouse\r\nлапку x paw\r\n",
     kAccusative + "x......... *ку m......... *ь .\r\n", "мошку",
     kTableHeading + "1\tмошку\tмошка\ts\tguess\t0\t\t1\n" + "1\tмошку\tмошь\tm\tguess\t0\t\t2\n" +
         "1\tмошку\tмошку\tx\tguess\t0\t\t\n",
     "{\"offset\":0,\"text\":\"мошку\",\"word\":\"мошку\",\"entries\":[{\"entry\":\"мошка\","
     "\"class\":\"s\",\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[1]},"
     "{\"entry\":\"мошь\",\"class\":\"m\",\"note\":\"guess\",\"line\":0,\"variant\":\"\","
     "\"rules\":[2]},{\"entry\":\"мошку\",\"class\":\"x\",\"note\":\"guess\",\"line\":0,"
     "\"variant\":\"\",\"rules\":[]}]}\n"},
    {"a word guessed for a capital and for a small letter: each in the stream as guessed, the "
     "table as first guessed",
     kInitials, kLonger, "Д д Д",
     kTableHeading + "3\tд\tд\tx\tguess\t0\t\t\n" + "3\tд\tдой\ts\tguess\t0\t\t1\n",
     "{\"offset\":0,\"text\":\"Д\",\"word\":\"д\",\"entries\":[{\"entry\":\"д\",\"class\":\"x\","
     "\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[]},{\"entry\":\"дой\",\"class\":"
     "\"s\","
     "\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[1]}]}\n"
     "{\"offset\":2,\"text\":\"д\",\"word\":\"д\",\"entries\":[{\"entry\":\"дой\",\"class\":\"s\","
     "\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[1]},{\"entry\":\"д\",\"class\":"
     "\"x\","
     "\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[]}]}\n"
     "{\"offset\":4,\"text\":\"Д\",\"word\":\"д\",\"entries\":[{\"entry\":\"д\",\"class\":\"x\","
     "\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[]},{\"entry\":\"дой\",\"class\":"
     "\"s\","
     "\"note\":\"guess\",\"line\":0,\"variant\":\"\",\"rules\":[1]}]}\n"},
    {"a word with no guess keeps its empty row", "кошка s cat\r\n", kAccusative, "мышу",
     kTableHeading + "1\tмышу\t\t\t\t\t\t\n",
     "{\"offset\":0,\"text\":\"мышу\",\"word\":\"мышу\",\"entries\":[]}\n"},
};

// With three jobs the rows and the stream must still come in text order, and for "Д д Д" the table
// must keep the order of guesses of the first occurrence in the text, whichever search is done
// first.
TEST(Guess, TheTableAndTheStreamGiveTheGuessesAsEntriesOfLineZero) {
  for (const WordOutputCase& c : kWordOutputCases) {
    for (const int jobs : {1, 3}) {
      const analyzer::MemoryOutcome outcome =
          AnalyzeWith(c.dictionary, c.rules, c.text,
                      {.jobs = jobs, .stats = true, .guess = true, .table = true, .json = true});
      EXPECT_EQ(outcome.table, c.table) << c.name << ", jobs " << jobs;
      EXPECT_EQ(outcome.json, c.stream) << c.name << ", jobs " << jobs;
    }
  }
}

// A guessed word is not found: the counts are those without the guesses.
TEST(Guess, StatsCountAGuessedWordAsNotFound) {
  // Occurrences are counted, not distinct words: кошку is the one found, while мошку twice and
  // мышу make three not found, though мошку gets a guess and мышу none.
  const analyzer::MemoryOutcome outcome =
      AnalyzeWith("кошка s cat\r\n", kAccusative, "мошку кошку мошку мышу",
                  {.jobs = 1, .stats = true, .guess = true});
  EXPECT_NE(outcome.console.find("slov=4 najdeno=1 neizw.=3\r\n"), std::string::npos)
      << outcome.console;
}

}  // namespace

namespace {

// The longest ending a word shares with an entry of a class, over entries whose last letters
// agree further than one key of the table's order holds (the class letter and seven letters).
struct EndingCase {
  // The word is converted to CP866 before the lookup, so shared counts letters and bytes alike.
  // Zero means that no entry of the class shares even the last letter.
  const char* word;
  char classLetter;
  int shared;
};

// Except for the two short entries, all of these end in подготовка, so the s entries among them
// agree in class and in the last seven letters, готовка. What tells them apart lies further from
// the end, past the first key.
const std::string kLongEndings =
    "переподготовка s n\r\n"
    "ааподготовка s n\r\n"
    "ббббббподготовка s n\r\n"
    "подготовка s n\r\n"
    "яподготовка s n\r\n"
    "недоперевыподготовка s n\r\n"
    "перевыподготовка s n\r\n"
    "перевыподготовка m n\r\n"
    "ка s n\r\n"
    "а s n\r\n";

// The neighbours in the order are what make these cases hard. допперевыподготовка shares 16
// letters, the whole of перевыподготовка, because its next letter п differs from the о in
// недоперевыподготовка; оперевыподготовка does have that о and gets 17. The word asked for with
// class m gets 16, although an s entry would give 17. апереводготовка breaks off inside the common
// part, at 9.
const EndingCase kEndingCases[] = {
    {"эпереподготовка", 's', 14},
    {"ааподготовка", 's', 12},
    {"вбподготовка", 's', 11},
    {"юподготовка", 's', 10},
    {"дподготовка", 's', 10},
    {"апереводготовка", 's', 9},
    {"ыподготовка", 's', 11},
    {"допперевыподготовка", 's', 16},
    {"оперевыподготовка", 's', 17},
    {"неоперевыподготовка", 's', 17},
    {"ррееоперевыподготовка", 'm', 16},
    {"ба", 's', 1},
    {"ака", 's', 2},
    {"подготовка", 'x', 0},
};

// Calls SharedEnding directly, without the analyzer around it. The steps build on one another: the
// lexicon is read and sorted before SearchTables is made from it and the book, and GuessTable is
// made from those tables. The sources and tables are locals of the test, so they outlast the guess
// tables made in the loop.
TEST(Guess, TheLongestSharedEndingIsFoundBeyondTheFirstLettersOfTheOrder) {
  const std::string d = Cp866(kLongEndings), r = Cp866(kAccusative);
  common::MemorySource dictionary(d), rules(r);
  analyzer::Lexicon lexicon;
  analyzer::ReadLexicon(dictionary, lexicon);
  analyzer::SortLexicon(lexicon);
  analyzer::RuleBook book;
  analyzer::ReadRuleBook(rules, book);
  const analyzer::SearchTables tables(lexicon, book);
  // Sorted on one thread and on several, in parts of a few groups each.
  for (const int threads : {1, 4}) {
    // The table is built afresh for each thread count, so the same expected lengths check both
    // ways of sorting it.
    const analyzer::GuessTable guesses(tables, threads);
    for (const EndingCase& c : kEndingCases) {
      EXPECT_EQ(guesses.SharedEnding(analyzer::FormWord(Cp866(c.word)), c.classLetter), c.shared)
          << c.word << ", threads " << threads;
    }
  }
}

}  // namespace
