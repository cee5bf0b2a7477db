// The word table and the word stream, byte for byte, for small dictionaries, rule books and
// texts; the quiet console and the counts of the words found.
#include <gtest/gtest.h>

#include <string>

#include "reference/agreement.h"
#include "reference/memory_job.h"
#include "tests/support/cp866.h"

namespace {

using testing_support::Cp866;

// A finished table starts with this line even for a text without words. Its rows end in a bare
// line feed, and a word that reaches no entry still has all eight columns, the last six of them
// empty.
const char kHeading[] = "count\tword\tentry\tclass\tnote\tline\tvariant\trules\n";

// котами -> кота (1) -> кот (2); коты -> кот by 3 and again by 4, a repeated hit.
const char kRules[] =
    "x......... *ами i......... *а .\r\n"
    "i......... *а s......... * .\r\n"
    "x......... *ы s......... * .\r\n"
    "x......... *ы s......... * .\r\n";

// A test that doesn't compare the table or the stream leaves that field empty, so an empty field
// is an expectation just where the test reads it.
struct Case {
  const char* name;
  std::string dictionary, rules, text;  // in UTF-8, turned into CP866 for the run
  std::string table, json;              // in UTF-8, as written
};

// The letter is a string because a Cyrillic one takes two bytes in UTF-8. The count is of letters:
// 300 of them are 600 bytes here and 300 once turned into CP866.
std::string Letters(const std::string& letter, int count) {
  std::string letters;
  for (int i = 0; i < count; ++i) letters += letter;
  return letters;
}

// The converted inputs are held in locals for the length of the run. The table and the stream come
// back in UTF-8 but the console in CP866, so a test that expects Cyrillic on the console has to
// convert it.
analyzer::MemoryOutcome Analyzed(const Case& c, const analyzer::JobSettings& settings) {
  const std::string dictionary = Cp866(c.dictionary), rules = Cp866(c.rules), text = Cp866(c.text);
  return analyzer::AnalyzeInMemory({dictionary, rules, text}, settings);
}

// Offsets count from 0 in the CP866 text, one byte a letter: "Кошка, " is 7 characters, so котами
// stands at 7. In the first case the table joins Кошка and КОШКА in one row of count 2, which
// therefore comes first, while the stream gives each its own line and spelling. Котами lists rules
// 1 and 2 in the order they lead to the entry; коты lists 3 alone, as the repeated hit by rule 4
// adds nothing. A word of 300 letters is kept as 255, but the stream's text field still has all
// 300.
TEST(WordOutputs, WriteEveryWordAndEntryExactly) {
  const Case cases[] = {
      {"reached by the word itself, through rules, through a variant, and not at all",
       "кот s cat\r\nкошка x she-cat\r\nёлка x fir\r\n", kRules,
       "Кошка, котами; елка мама коты КОШКА\r\n",
       std::string(kHeading) + "2\tкошка\tкошка\tx\tshe-cat\t2\t\t\n"
                               "1\tкотами\tкот\ts\tcat\t1\t\t1 2\n"
                               "1\tелка\tёлка\tx\tfir\t3\tёлка\t\n"
                               "1\tмама\t\t\t\t\t\t\n"
                               "1\tкоты\tкот\ts\tcat\t1\t\t3\n",
       "{\"offset\":0,\"text\":\"Кошка\",\"word\":\"кошка\",\"entries\":[{\"entry\":\"кошка\","
       "\"class\":\"x\",\"note\":\"she-cat\",\"line\":2,\"variant\":\"\",\"rules\":[]}]}\n"
       "{\"offset\":7,\"text\":\"котами\",\"word\":\"котами\",\"entries\":[{\"entry\":\"кот\","
       "\"class\":\"s\",\"note\":\"cat\",\"line\":1,\"variant\":\"\",\"rules\":[1,2]}]}\n"
       "{\"offset\":15,\"text\":\"елка\",\"word\":\"елка\",\"entries\":[{\"entry\":\"ёлка\","
       "\"class\":\"x\",\"note\":\"fir\",\"line\":3,\"variant\":\"ёлка\",\"rules\":[]}]}\n"
       "{\"offset\":20,\"text\":\"мама\",\"word\":\"мама\",\"entries\":[]}\n"
       "{\"offset\":25,\"text\":\"коты\",\"word\":\"коты\",\"entries\":[{\"entry\":\"кот\","
       "\"class\":\"s\",\"note\":\"cat\",\"line\":1,\"variant\":\"\",\"rules\":[3]}]}\n"
       "{\"offset\":30,\"text\":\"КОШКА\",\"word\":\"кошка\",\"entries\":[{\"entry\":\"кошка\","
       "\"class\":\"x\",\"note\":\"she-cat\",\"line\":2,\"variant\":\"\",\"rules\":[]}]}\n"},
      {"equal counts keep the order of first appearance; several entries of one word",
       "\r\nлес x forest\r\nлёс x loess\r\nдом x house\r\n", "", "дом лес; дом, лес. мама",
       std::string(kHeading) + "2\tдом\tдом\tx\thouse\t4\t\t\n"
                               "2\tлес\tлес\tx\tforest\t2\t\t\n"
                               "2\tлес\tлёс\tx\tloess\t3\tлёс\t\n"
                               "1\tмама\t\t\t\t\t\t\n",
       "{\"offset\":0,\"text\":\"дом\",\"word\":\"дом\",\"entries\":[{\"entry\":\"дом\","
       "\"class\":\"x\",\"note\":\"house\",\"line\":4,\"variant\":\"\",\"rules\":[]}]}\n"
       "{\"offset\":4,\"text\":\"лес\",\"word\":\"лес\",\"entries\":[{\"entry\":\"лес\","
       "\"class\":\"x\",\"note\":\"forest\",\"line\":2,\"variant\":\"\",\"rules\":[]},"
       "{\"entry\":\"лёс\",\"class\":\"x\",\"note\":\"loess\",\"line\":3,\"variant\":\"лёс\","
       "\"rules\":[]}]}\n"
       "{\"offset\":9,\"text\":\"дом\",\"word\":\"дом\",\"entries\":[{\"entry\":\"дом\","
       "\"class\":\"x\",\"note\":\"house\",\"line\":4,\"variant\":\"\",\"rules\":[]}]}\n"
       "{\"offset\":14,\"text\":\"лес\",\"word\":\"лес\",\"entries\":[{\"entry\":\"лес\","
       "\"class\":\"x\",\"note\":\"forest\",\"line\":2,\"variant\":\"\",\"rules\":[]},"
       "{\"entry\":\"лёс\",\"class\":\"x\",\"note\":\"loess\",\"line\":3,\"variant\":\"лёс\","
       "\"rules\":[]}]}\n"
       "{\"offset\":19,\"text\":\"мама\",\"word\":\"мама\",\"entries\":[]}\n"},
      {"a note with a tab, quotes, a backslash and a control character",
       "кот x \"big\"\tcat\\\x01\r\n", "", "кот",
       std::string(kHeading) + "1\tкот\tкот\tx\t\"big\" cat\\\x01\t1\t\t\n",
       "{\"offset\":0,\"text\":\"кот\",\"word\":\"кот\",\"entries\":[{\"entry\":\"кот\","
       "\"class\":\"x\",\"note\":\"\\\"big\\\"\\u0009cat\\\\\\u0001\",\"line\":1,\"variant\":\"\","
       "\"rules\":[]}]}\n"},
      {"a word longer than its header: the stream has all its letters", "", "",
       "-" + Letters("Я", 300) + "-",
       std::string(kHeading) + "1\t" + Letters("я", 255) + "\t\t\t\t\t\t\n",
       "{\"offset\":1,\"text\":\"" + Letters("Я", 300) + "\",\"word\":\"" + Letters("я", 255) +
           "\",\"entries\":[]}\n"},
      {"a text without words", "кот s cat\r\n", kRules, "1, 2.\r\n", kHeading, ""},
  };
  for (const Case& c : cases) {
    const analyzer::MemoryOutcome outcome = Analyzed(c, {.table = true, .json = true});
    EXPECT_EQ(outcome.status, 0) << c.name;
    // The two outputs treat a tab in a note differently: the table puts a blank in its place,
    // since tabs part its columns, while the stream escapes it. The table leaves quotes, the
    // backslash and the control character as they are.
    EXPECT_EQ(outcome.table, c.table) << c.name;
    EXPECT_EQ(outcome.json, c.json) << c.name;
  }
}

TEST(WordOutputs, AreTheSameWithSeveralSearchesAndInUtf8) {
  // Words that go on across many stretches, one longer than the letters a search keeps, in
  // stretches of every length from one byte.
  const std::string dictionary = Cp866("кот x cat\r\nёлка x fir\r\n");
  const std::string rules = Cp866(kRules);
  // The run of ж takes 400 bytes in CP866, from offset 13 on, so even the longest stretch below,
  // 300 bytes, ends inside it. The 260 letters of Ё also exceed the 255 kept of a word.
  const std::string text =
      Cp866("Котами, ЕЛКА " + Letters("ж", 400) + " коты\r\nкот " + Letters("Ё", 260) + "-елка");
  for (const size_t stretchBytes : {1, 2, 3, 7, 64, 300}) {
    const reference::Agreement agreement = reference::RunUnderEverySetting(
        {.inputs = {dictionary, rules, text}, .jobs = 3, .stretchBytes = stretchBytes});
    EXPECT_EQ(agreement.disagreement, "") << stretchBytes;
    // Runs that all cut the long word alike would still agree with each other, so its full length
    // is looked for separately.
    EXPECT_NE(agreement.plain.json.find(Letters("ж", 400)), std::string::npos)
        << "the stream holds the long word whole";
  }
}

TEST(WordOutputs, CountAndStreamWordsRepeatedAcrossAWholeText) {
  // Far more words than one search gives out at a time, and more bytes than one stretch.
  constexpr int kPairs = 9000;
  std::string text, json;
  // A pair takes 9 bytes in CP866, кот and мама each with a blank, so pair 2 starts at offset 18
  // and its мама at 22. The 9000 pairs make 81000 bytes and 18000 words.
  for (int pair = 0; pair < kPairs; ++pair) {
    const std::string offset = std::to_string(9 * pair);
    json += "{\"offset\":" + offset +
            ",\"text\":\"кот\",\"word\":\"кот\",\"entries\":[{\"entry\":\"кот\",\"class\":\"x\","
            "\"note\":\"cat\",\"line\":1,\"variant\":\"\",\"rules\":[]}]}\n"
            "{\"offset\":" +
            std::to_string(9 * pair + 4) + ",\"text\":\"мама\",\"word\":\"мама\",\"entries\":[]}\n";
    text += "кот мама ";
  }
  // Both words have a count of 9000, so it is the order of first appearance that puts кот above
  // мама.
  const Case c{"",
               "кот x cat\r\n",
               "",
               text,
               std::string(kHeading) + "9000\tкот\tкот\tx\tcat\t1\t\t\n9000\tмама\t\t\t\t\t\t\n",
               json};
  // Three jobs have to give the same bytes as one: counts added up over the whole text, and stream
  // lines in the order of their offsets.
  for (const int jobs : {1, 3}) {
    const analyzer::MemoryOutcome outcome =
        Analyzed(c, {.jobs = jobs, .quiet = true, .stats = true, .table = true, .json = true});
    EXPECT_EQ(outcome.table, c.table) << jobs;
    EXPECT_EQ(outcome.json, c.json) << jobs;
    // With quiet set, the totals are all that is left on the console: 9000 words found and 9000
    // not found make the 18000.
    EXPECT_EQ(outcome.console, "slov=18000 najdeno=9000 neizw.=9000\r\n") << jobs;
  }
}

// Мама ends in ма, so the rule applies to it and its procedure zz stops the run with status 1. The
// line of the first кот is already part of the stream and stays there; the кот after мама gets
// none.
TEST(WordOutputs, AStoppedRunWritesNoTableAndStreamsTheWordsBeforeTheStop) {
  // The second word's search applies the rule of an unknown procedure.
  const Case stopped{"",
                     "кот x cat\r\n",
                     "x......... *ма s......... * zz\r\n",
                     "кот мама кот",
                     "",
                     "{\"offset\":0,\"text\":\"кот\",\"word\":\"кот\",\"entries\":[{\"entry\":"
                     "\"кот\",\"class\":\"x\",\"note\":\"cat\",\"line\":1,\"variant\":\"\","
                     "\"rules\":[]}]}\n"};
  const analyzer::MemoryOutcome outcome =
      Analyzed(stopped, {.stats = true, .table = true, .json = true});
  EXPECT_EQ(outcome.status, 1);
  // No partial counts are given out: the table lacks even its heading.
  EXPECT_EQ(outcome.table, "");
  EXPECT_EQ(outcome.json, stopped.json);
  // The line feed in the pattern matters: the loading line "n_slov=" also contains "slov=" and
  // would be found without it.
  EXPECT_EQ(outcome.console.find("\nslov="), std::string::npos);
}

TEST(WordOutputs, QuietAndStatsChangeOnlyTheirLines) {
  // The hyphens add no words but lengthen the text to 1029 characters, for which the console shows
  // both 1 and 1001 as progress.
  const Case c{"",     "кот s cat\r\nкошка x she-cat\r\n",
               kRules, "кошка котами мама " + Letters("-", 1000) + " коты Кошка",
               "",     ""};
  const std::string loading = "n_slov=2\r\nOtsortir. slovarh.\r\nn_pravil=4\r\n";
  const std::string progress = "1\r\n1001\r\n";
  // Of the five words only мама reaches no entry; Кошка counts again although its word was met
  // before.
  const std::string stats = "slov=5 najdeno=4 neizw.=1\r\n";
  const struct {
    analyzer::JobSettings settings;
    std::string console;
  } settings[] = {
      {{}, loading + progress},
      {{.quiet = true}, ""},
      {{.stats = true}, loading + progress + stats},
      {{.quiet = true, .stats = true}, stats},
      {{.jobs = 3, .quiet = true, .stats = true}, stats},
  };
  // The run with default settings is the measure for the other two outputs, which have to stay the
  // same whatever the console shows.
  const analyzer::MemoryOutcome plain = Analyzed(c, {});
  for (const auto& [setting, console] : settings) {
    const analyzer::MemoryOutcome outcome = Analyzed(c, setting);
    EXPECT_EQ(outcome.console, console);
    EXPECT_EQ(outcome.outfile, plain.outfile);
    EXPECT_EQ(outcome.report, plain.report);
  }
}

TEST(WordOutputs, QuietKeepsTheWarnings) {
  // A rule that adds a letter derives forms until the bound ends the word's search.
  const Case c{"", "", "x......... * x......... *а .\r\n", "кот", "", ""};
  // The rule takes any form of its class and gives one of the same class, кот, кота, котаа and so
  // on, so only the bound of 5 ends the search.
  const analyzer::MemoryOutcome outcome = Analyzed(c, {.quiet = true, .maxForms = 5});
  // Comparing the whole console shows both that the warning is kept and that quiet has removed the
  // loading and progress lines around it.
  EXPECT_EQ(outcome.console, Cp866("derive: predel 5 form, slovo /кот/ !!!\r\n"));
}

}  // namespace
