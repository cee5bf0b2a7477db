/*
 * Checks the forms AnalyzeWord derives from a word when the search receives them one at a time
 * through Run. Analyze gives it a CP866 word, a sink in memory and a RecordingSearch, then returns
 * the header line and the recorded forms in the order of the calls. The tests compare these with
 * expected bytes for words with and without 'ё', words longer than 25 letters and a word with more
 * than ten 'е'.
 */
#include "word_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp866.h"
#include "letters.h"

namespace {

using analyzer::TextWord;
using analyzer::WordForm;
using testing_support::Cp866;

class RecordingSearch final : public analyzer::WordSearch {
 public:
  void Run(const WordForm& form) override {
    // The form is a reference taken for this call, so its letters and signature are copied out of
    // it.
    runs.emplace_back(form.word.View());
    signatures.emplace_back(form.signature.View());
  }
  std::vector<std::string> runs;
  std::vector<std::string> signatures;
};

struct Analysis {
  std::string outfile;
  std::vector<std::string> runs;
};

Analysis Analyze(const std::string& letters) {
  TextWord word(letters);
  common::MemorySink outfile;
  common::TextSink text(outfile, false);
  RecordingSearch search;
  analyzer::AnalyzeWord(word, text, search);
  // The analysis consumes the word and must leave it empty, which is why the tests compare with
  // their own strings.
  EXPECT_TRUE(word.IsEmpty());
  for (const std::string& signature : search.signatures) EXPECT_EQ(signature, "x.........");
  return {outfile.Bytes(), search.runs};
}

TEST(AnalyzeWord, RunsOnTheWordAndEachYoVariant) {
  using Runs = std::vector<std::string>;
  struct Case {
    const char* word;
    Runs runs;
  };
  const Case cases[] = {
      {"мама", {"мама"}},
      {"еле", {"еле", "ёле", "елё"}},
      {"ёлке", {"ёлке"}},  // a word with ё is derived once, unchanged
      {"ежели", {"ежели", "ёжели", "ежёли"}},
  };
  for (const Case& c : cases) {
    Runs expected;
    for (const std::string& run : c.runs) expected.push_back(Cp866(run));
    const Analysis analysis = Analyze(Cp866(c.word));
    EXPECT_EQ(analysis.runs, expected) << c.word;
    EXPECT_EQ(analysis.outfile, Cp866(c.word) + " ----------------\r\n");
  }
}

TEST(AnalyzeWord, CapitalYoIsNotSmallYo) {
  // The scanner leaves Ё as 0xF0; such a word still gets its variants.
  const std::string word = Cp866("Ёле");
  // Two runs, not three: the first letter stays 'Ё' in both, and only the 'е' at the third letter
  // becomes 'ё'.
  EXPECT_EQ(Analyze(word).runs, (std::vector<std::string>{word, Cp866("Ёлё")}));
}

TEST(AnalyzeWord, FormsHoldTheFirst25LettersAndTheHeaderAllOfThem) {
  const std::string forty = Cp866(std::string("абвгд") + "абвгд" + "абвгд" + "абвгд" + "абвгд" +
                                  "абвгд" + "абвгд" + "абвгд");
  const Analysis analysis = Analyze(forty);
  EXPECT_EQ(analysis.outfile, forty + " ----------------\r\n");
  EXPECT_EQ(analysis.runs, std::vector<std::string>{forty.substr(0, 25)});

  // An 'е' beyond the 25th letter gives a second run on the same form.
  std::string thirty = Cp866("бббббббббббббббббббббббббббебб");
  ASSERT_EQ(thirty.size(), 30u);
  ASSERT_EQ(thirty[27], analyzer::kSmallYe);
  const Analysis late = Analyze(thirty);
  EXPECT_EQ(late.runs, (std::vector<std::string>{thirty.substr(0, 25), thirty.substr(0, 25)}));
}

TEST(AnalyzeWord, OnlyTheFirstTenYeGetAVariant) {
  const std::string twelve(12, analyzer::kSmallYe);
  const Analysis analysis = Analyze(twelve);
  ASSERT_EQ(analysis.runs.size(), 11u);
  for (int variant = 1; variant <= 10; ++variant) {
    // Each variant starts again from the unchanged word, so variant 3 has 'ё' at index 2 alone;
    // the variants do not build on one another.
    std::string expected = twelve;
    expected[variant - 1] = analyzer::kSmallYo;
    EXPECT_EQ(analysis.runs[variant], expected);
  }
}

}  // namespace
