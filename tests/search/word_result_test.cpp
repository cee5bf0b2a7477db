// A word's result says what its block in outfile says: its distinct entries in the order of
// their first "-+++-" lines across the word's runs, the е-variant whose run reached each, and the
// rules from the run's first form to it; a run given again from the run cache gives the same.
#include "analyzer/search/word_result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/data/rule_book.h"
#include "analyzer/search/search_setup.h"
#include "analyzer/search/trace.h"
#include "analyzer/search/word_level_search.h"
#include "analyzer/text/word_search.h"
#include "tests/support/cp866.h"

namespace {

using testing_support::Cp866;

const std::string kDictionary = Cp866(
    "кот s cat\r\n"
    "кошка x she-cat\r\n"
    "ёлка x fir\r\n"
    "лес x forest\r\n");
// котами -> кота (1) -> кот (2); коты -> кот by 3 and again by 4; лёс -> лес (5).
const std::string kRules = Cp866(
    "x......... *ами i......... *а .\r\n"
    "i......... *а s......... * .\r\n"
    "x......... *ы s......... * .\r\n"
    "x......... *ы s......... * .\r\n"
    "x......... лёс x......... лес .\r\n");

// The runs searched rather than given again from the run cache.
int searchedRuns = 0;
void CountedRun(analyzer::Derivation& search, const analyzer::WordForm& form,
                analyzer::ReachedEntries& reached) {
  ++searchedRuns;
  analyzer::IndexedRun(search, form, reached);
}

class NoCount final : public analyzer::HitCounter {
 public:
  void Count(int) override {}
};

// One entry of a result a line: "word class note|variant|rules".
std::string EntryLine(std::string_view entry, std::string_view variant, const std::string& rules) {
  return std::string(entry) + "|" + std::string(variant) + "|" + rules + "\n";
}

// The result as the search gave it.
std::string Written(const analyzer::WordResult& result, const analyzer::Lexicon& lexicon) {
  std::string lines;
  result.ForEachEntry([&](int e, const analyzer::TextWord& variant, std::span<const int32_t> path) {
    const analyzer::LexEntry& entry = lexicon.entries[e];
    std::string rules;
    for (const int rule : path) rules += (rules.empty() ? "" : " ") + std::to_string(rule);
    lines += EntryLine(std::string(entry.word.View()) + " " + entry.classLetter + " " +
                           std::string(entry.note.View()),
                       variant.View(), rules);
  });
  return lines;
}

// The result as a debug-mode block says it: a line one blank deep begins a run (the word's own,
// then each variant's), and the rules to a form are those of the last lines above it at each
// shallower depth, and its own.
std::string ReadFromBlock(const std::string& block) {
  std::vector<std::string> seen;
  std::vector<std::string> rulePath;
  std::string lines, variant;
  int runs = 0;
  for (size_t at = block.find("\r\n") + 2; at < block.size();) {
    const size_t end = block.find("\r\n", at);
    const std::string line = block.substr(at, end - at);
    at = end + 2;
    const size_t depth = line.find_first_not_of(' ');
    const std::string mark = line.substr(depth, 6);
    const std::string rest = line.substr(depth + 6);
    const size_t number = rest.find_first_not_of(' ');
    const size_t wordAt = rest.find(' ', number) + 1;
    const size_t signatureAt = rest.find(' ', wordAt) + 1;
    const std::string word = rest.substr(wordAt, signatureAt - 1 - wordAt);
    rulePath.resize(depth - 1);
    if (depth == 1) {
      variant = runs++ == 0 ? "" : word;
    } else {
      rulePath.push_back(rest.substr(number, wordAt - 1 - number));
    }
    if (mark != analyzer::kNewHitMark) continue;
    const size_t noteAt = rest.find(' ', signatureAt) + 1;
    const std::string entry = word + " " + rest[signatureAt] + " " + rest.substr(noteAt);
    if (std::find(seen.begin(), seen.end(), entry) != seen.end()) continue;
    seen.push_back(entry);
    std::string rules;
    for (const std::string& rule : rulePath) rules += (rules.empty() ? "" : " ") + rule;
    lines += EntryLine(entry, variant, rules);
  }
  return lines;
}

// Keeps what the result of the last word said.
class ResultText final : public analyzer::WordResultReader {
 public:
  explicit ResultText(const analyzer::Lexicon& lexicon) : lexicon_(lexicon) {}
  void Read(const analyzer::WordResult& result) override {
    word = result.Word().View();
    text = Written(result, lexicon_);
  }
  std::string word, text;

 private:
  const analyzer::Lexicon& lexicon_;
};

class WordResultTest : public testing::Test {
 protected:
  WordResultTest() {
    common::MemorySource dictionary(kDictionary), rules(kRules);
    analyzer::ReadLexicon(dictionary, *lexicon_);
    analyzer::SortLexicon(*lexicon_);
    analyzer::ReadRuleBook(rules, *book_);
    tables_ = std::make_unique<analyzer::SearchTables>(*lexicon_, *book_);
    search_ = std::make_unique<analyzer::WordLevelSearch>(
        *tables_,
        analyzer::SearchOptions{.debugMode = true, .cacheBytes = 1 << 16, .run = CountedRun}, hits_,
        outfile_, ignored_);
    search_->ReadResultsWith(result_);
  }

  struct Analysis {
    std::string block;
    std::string result;
  };
  Analysis Analyze(const std::string& letters) {
    const size_t before = outfile_.Bytes().size();
    analyzer::TextWord word(letters);
    common::TextSink text(outfile_, common::TextEncoding::kCp866);
    analyzer::AnalyzeWord(word, analyzer::WordCase::kSmall, text, *search_);
    EXPECT_EQ(result_.word, letters);
    return {outfile_.Bytes().substr(before), result_.text};
  }

 private:
  std::unique_ptr<analyzer::Lexicon> lexicon_ = std::make_unique<analyzer::Lexicon>();
  std::unique_ptr<analyzer::RuleBook> book_ = std::make_unique<analyzer::RuleBook>();
  std::unique_ptr<analyzer::SearchTables> tables_;
  NoCount hits_;
  ResultText result_{*lexicon_};
  common::MemorySink outfile_, ignored_;
  std::unique_ptr<analyzer::WordLevelSearch> search_;
};

TEST_F(WordResultTest, SaysWhatTheBlockSaysSearchedAndGivenAgain) {
  struct Case {
    const char* name;
    const char* word;
    const char* result;  // EntryLine lines, in UTF-8
  };
  const Case cases[] = {
      {"the word's own run, no rule", "кошка", "кошка x she-cat||\n"},
      {"a path of two rules", "котами", "кот s cat||1 2\n"},
      {"an е-variant's run", "елка", "ёлка x fir|ёлка|\n"},
      {"a repeated hit is no new entry", "коты", "кот s cat||3\n"},
      {"an entry the own run and a variant's both reach, once", "лес", "лес x forest||\n"},
      {"nothing reached", "мама", ""},
  };
  for (const Case& c : cases) {
    searchedRuns = 0;
    const Analysis searched = Analyze(Cp866(c.word));
    EXPECT_GT(searchedRuns, 0) << c.name;
    EXPECT_EQ(searched.result, Cp866(c.result)) << c.name;
    EXPECT_EQ(ReadFromBlock(searched.block), searched.result) << c.name;

    searchedRuns = 0;
    const Analysis givenAgain = Analyze(Cp866(c.word));
    EXPECT_EQ(searchedRuns, 0) << c.name << ": every run is kept";
    EXPECT_EQ(givenAgain.block, searched.block) << c.name;
    EXPECT_EQ(givenAgain.result, searched.result) << c.name;
  }
}

// A variant holds every letter of its word, those past a form's 25 too.
TEST(YeVariant, WritesTheOneYeOfItsRunAsYo) {
  const std::string thirty = "бббббббббббббббббббббббббббебб";  // its 'е' the 28th letter
  struct Case {
    std::string word;
    int yoAt;
    std::string variant;  // in UTF-8
  };
  const Case cases[] = {
      {"елке", 0, ""},
      {"елке", 1, "ёлке"},
      {"елке", 4, "елкё"},
      {thirty, 28, "бббббббббббббббббббббббббббёбб"},
  };
  for (const Case& c : cases) {
    const analyzer::TextWord word(Cp866(c.word));
    EXPECT_EQ(analyzer::YeVariant(word, c.yoAt).View(), Cp866(c.variant)) << c.word << c.yoAt;
  }
}

}  // namespace
