/*
 * Checks how AnalyzeWord turns one word into search runs: the word itself first, then a variant
 * for each 'е' written as 'ё'. Each test passes CP866 bytes to Analyze, which gives AnalyzeWord a
 * sink in memory and a RecordingSearch; its SearchWord calls ForEachRun and copies what each run
 * receives. Analyze then checks what must hold for every word and returns the header text, the
 * runs and their positions for the test to compare.
 */
#include "analyzer/text/word_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyzer/text/letters.h"
#include "tests/support/cp866.h"

namespace {

using analyzer::TextWord;
using analyzer::WordForm;
using testing_support::Cp866;

// Records the words it is given and the runs ForEachRun gives for each.
class RecordingSearch final : public analyzer::WordSearch {
 public:
  void SearchWord(const TextWord& word, analyzer::WordCase) override {
    // Copied into a string, since AnalyzeWord leaves the word empty and Analyze looks at the
    // records after that.
    words.emplace_back(word.View());
    analyzer::ForEachRun(word, [&](const WordForm& form, int yoAt) {
      runs.emplace_back(form.word.View());
      signatures.emplace_back(form.signature.View());
      yoPositions.push_back(yoAt);
    });
  }
  std::vector<std::string> words;
  std::vector<std::string> runs;
  std::vector<std::string> signatures;
  std::vector<int> yoPositions;
};

struct Analysis {
  std::string outfile;
  std::vector<std::string> runs;
  std::vector<int> yoPositions;
};

Analysis Analyze(const std::string& letters) {
  TextWord word(letters);
  common::MemorySink outfile;
  common::TextSink text(outfile, common::TextEncoding::kCp866);
  RecordingSearch search;
  analyzer::AnalyzeWord(word, analyzer::WordCase::kSmall, text, search);
  EXPECT_TRUE(word.IsEmpty());
  // A list of one element also shows that SearchWord is called once, with the whole word, even
  // where ForEachRun then gives several runs.
  EXPECT_EQ(search.words, std::vector<std::string>{letters});
  for (const std::string& signature : search.signatures) EXPECT_EQ(signature, "x.........");
  return {outfile.Bytes(), search.runs, search.yoPositions};
}

TEST(AnalyzeWord, RunsOnTheWordAndEachYeVariant) {
  using Runs = std::vector<std::string>;
  struct Case {
    const char* word;
    Runs runs;
    std::vector<int> yoPositions;  // of the 'е' each run writes 'ё', 0 for the word's own
  };
  const Case cases[] = {
      {"мама", {"мама"}, {0}},
      {"еле", {"еле", "ёле", "елё"}, {0, 1, 3}},
      {"ёлке", {"ёлке"}, {0}},    // a word with ё is derived once, unchanged
      {"пенёк", {"пенёк"}, {0}},  // wherever its ё stands
      {"ежели", {"ежели", "ёжели", "ежёли"}, {0, 1, 3}},
  };
  for (const Case& c : cases) {
    Runs expected;
    // Converted to one byte per letter, so that positions count letters: "еле" has its 'е' at 1
    // and 3, hence 0, 1, 3.
    for (const std::string& run : c.runs) expected.push_back(Cp866(run));
    const Analysis analysis = Analyze(Cp866(c.word));
    EXPECT_EQ(analysis.runs, expected) << c.word;
    EXPECT_EQ(analysis.yoPositions, c.yoPositions) << c.word;
    EXPECT_EQ(analysis.outfile, Cp866(c.word) + " ----------------\r\n");
  }
}

TEST(AnalyzeWord, FormsHoldTheFirst25LettersAndTheHeaderAllOfThem) {
  const std::string forty = Cp866(std::string("абвгд") + "абвгд" + "абвгд" + "абвгд" + "абвгд" +
                                  "абвгд" + "абвгд" + "абвгд");
  const Analysis analysis = Analyze(forty);
  EXPECT_EQ(analysis.outfile, forty + " ----------------\r\n");
  EXPECT_EQ(analysis.runs, std::vector<std::string>{forty.substr(0, 25)});

  // An 'е' beyond the 25th letter gives a second run on the same form.
  std::string thirty = Cp866("бббббббббббббббббббббббббббебб");
  // These two assertions guard the literal itself: 27 letters come before the 'е', so its index is
  // 27 and its reported position 28.
  ASSERT_EQ(thirty.size(), 30u);
  ASSERT_EQ(thirty[27], analyzer::kSmallYe);
  const Analysis late = Analyze(thirty);
  EXPECT_EQ(late.runs, (std::vector<std::string>{thirty.substr(0, 25), thirty.substr(0, 25)}));
  EXPECT_EQ(late.yoPositions, (std::vector<int>{0, 28}));
}

TEST(AnalyzeWord, OnlyTheFirstTenYeGetAVariant) {
  const std::string twelve(12, analyzer::kSmallYe);
  const Analysis analysis = Analyze(twelve);
  // Eleven runs are the word and ten variants. The check is fatal because the loop indexes the
  // list up to 10.
  ASSERT_EQ(analysis.runs.size(), 11u);
  for (int variant = 1; variant <= 10; ++variant) {
    std::string expected = twelve;
    expected[variant - 1] = analyzer::kSmallYo;
    EXPECT_EQ(analysis.runs[variant], expected);
  }
}

}  // namespace
