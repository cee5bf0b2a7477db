// The word table of several searches, each counting the stretches it took into shards of one
// table, in whatever order the stretches come: its words are those one search counting every
// stretch in order has, with the same counts, rows and order of first appearance.
#include "analyzer/outputs/word_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using analyzer::LoggedWord;
using analyzer::MergedWord;
using analyzer::ShardedWordTable;
using analyzer::WordLog;
using analyzer::WordTable;

using Words = std::vector<std::pair<std::string, int64_t>>;

// A stretch's log of words that reach no entry, each with how many times the stretch holds it.
WordLog LogOf(const Words& words) {
  WordLog log;
  for (const auto& [letters, count] : words) {
    log.numbers.insert(log.numbers.end(),
                       {static_cast<int64_t>(analyzer::HashOfWord(letters)), count,
                        static_cast<int64_t>(letters.size()), 0, 0, 0, 0, 0});
    log.letters += letters;
    log.words += count;
  }
  return log;
}

// Each word of the merged tables as "count row".
std::vector<std::string> Listed(std::span<const WordTable* const> tables) {
  std::vector<MergedWord> merged = analyzer::MergeTables(tables);
  analyzer::PutInTextOrder(merged);
  std::vector<std::string> listed;
  for (const MergedWord& word : merged) {
    listed.push_back(std::to_string(word.count) + " " + std::string(word.table->RowsOf(word.word)));
  }
  return listed;
}

struct Case {
  const char* name;
  std::vector<Words> logs;    // in the text's order
  std::vector<size_t> taken;  // the order the searches count them in
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"a word first met in a stretch counted last",
                   {{{"a", 1}, {"b", 2}}, {{"c", 1}, {"b", 1}}, {{"d", 1}, {"a", 1}}},
                   {2, 1, 0}});
  // Words in every shard, most of them in more than one stretch.
  Case many{"words over every shard, in stretches counted out of order", {}, {1, 3, 0, 2}};
  for (int log = 0; log < 4; ++log) {
    Words words;
    for (int word = 300; word > 0; --word) {
      words.push_back({"w" + std::to_string(word * (log + 1) % 701), word % 3 + 1});
    }
    many.logs.push_back(std::move(words));
  }
  cases.push_back(std::move(many));
  return cases;
}

TEST(WordTable, SeveralSearchesCountWhatOneSearchCountsInOrder) {
  const analyzer::Lexicon lexicon;
  for (const Case& c : Cases()) {
    std::vector<WordLog> logs;
    for (const Words& words : c.logs) logs.push_back(LogOf(words));
    WordTable alone(lexicon, WordTable::Keeps::kRows);
    for (size_t log = 0; log < c.logs.size(); ++log) alone.Count(logs[log], log);
    const WordTable* const one[] = {&alone};

    ShardedWordTable shared(lexicon, WordTable::Keeps::kRows);
    std::vector<ShardedWordTable::Counter> searches(2, ShardedWordTable::Counter(shared));
    for (size_t turn = 0; turn < c.taken.size(); ++turn) {
      searches[turn % searches.size()].Count(logs[c.taken[turn]], c.taken[turn]);
    }
    EXPECT_EQ(Listed(shared.Tables()), Listed(one)) << c.name;
    EXPECT_EQ(searches[0].Words() + searches[1].Words(), alone.Words()) << c.name;
  }
}

}  // namespace
