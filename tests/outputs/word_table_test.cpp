// The word table of several searches, each counting the stretches it took into shards of one
// table, in whatever order the stretches come: its words are those one search counting every
// stretch in order has, with the same counts, rows, guessed cases and order of first appearance.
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

using analyzer::WordCase;

// A word of a stretch that reaches no entry: how many times the stretch holds it, and where it
// has a guess, the guess's word and the case it was made for.
struct Word {
  std::string letters;
  int64_t count;
  std::string guess = {};
  WordCase guessedCase = WordCase::kSmall;
};
using Words = std::vector<Word>;

WordLog LogOf(const Words& words) {
  WordLog log;
  for (const Word& word : words) {
    const bool guessed = !word.guess.empty();
    log.numbers.insert(
        log.numbers.end(),
        {static_cast<int64_t>(analyzer::HashOfWord(word.letters)), word.count,
         static_cast<int64_t>(word.letters.size()), 0, 0, 0, guessed ? 1 : 0,
         static_cast<int64_t>(word.guess.size()), static_cast<int64_t>(word.guessedCase)});
    if (guessed) log.numbers.insert(log.numbers.end(), {'S', int64_t(word.guess.size()), 1});
    log.letters += word.letters + word.guess;
    log.words += word.count;
  }
  return log;
}

// Each word of the merged tables as "count case row", or "count case guess" where the table
// keeps the entries.
std::vector<std::string> Listed(std::span<const WordTable* const> tables, WordTable::Keeps keeps) {
  std::vector<MergedWord> merged = analyzer::MergeTables(tables);
  analyzer::PutInTextOrder(merged);
  std::vector<std::string> listed;
  for (const MergedWord& word : merged) {
    std::string line = std::to_string(word.count) + " " +
                       std::to_string(static_cast<int>(word.table->GuessedCaseOf(word.word))) + " ";
    if (keeps == WordTable::Keeps::kRows) {
      line += word.table->RowsOf(word.word);
    } else {
      word.table->LoggedOf(word.word).ForEachGuess(
          [&](const LoggedWord::Guess& guess) { line += guess.word; });
    }
    listed.push_back(std::move(line));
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
  // A word guessed for either case: its rows are those of its earliest appearance.
  constexpr WordCase kCapital = WordCase::kCapital;
  cases.push_back({"the capital spelling counted first, the small one earlier in the text",
                   {{{"x", 1}, {"mir", 1, "mira"}}, {{"mir", 2, "mir", kCapital}}},
                   {1, 0}});
  cases.push_back({"the small spelling counted first, the capital one earlier in the text",
                   {{{"mir", 1, "mir", kCapital}}, {{"x", 1}, {"mir", 2, "mira"}}},
                   {1, 0}});
  cases.push_back({"both spellings in one stretch counted after a later one",
                   {{{"kot", 1, "kota", kCapital}, {"kot", 1, "kotu"}}, {{"kot", 3, "kotu"}}},
                   {1, 0}});
  // Two texts of two stretches each, numbered one after another: the second text counted first.
  cases.push_back({"two texts, the second's stretches counted first",
                   {{{"a", 1}, {"mir", 1, "mira"}},
                    {{"b", 1}},
                    {{"mir", 1, "mir", kCapital}, {"c", 1}},
                    {{"a", 2}, {"b", 1}}},
                   {3, 2, 1, 0}});
  return cases;
}

TEST(WordTable, SeveralSearchesCountWhatOneSearchCountsInOrder) {
  const analyzer::Lexicon lexicon;
  for (const WordTable::Keeps keeps : {WordTable::Keeps::kRows, WordTable::Keeps::kEntries}) {
    for (const Case& c : Cases()) {
      std::vector<WordLog> logs;
      for (const Words& words : c.logs) logs.push_back(LogOf(words));
      WordTable alone(lexicon, keeps);
      for (size_t log = 0; log < c.logs.size(); ++log) alone.Count(logs[log], log);
      const WordTable* const one[] = {&alone};

      ShardedWordTable shared(lexicon, keeps);
      std::vector<ShardedWordTable::Counter> searches(2, ShardedWordTable::Counter(shared));
      for (size_t turn = 0; turn < c.taken.size(); ++turn) {
        searches[turn % searches.size()].Count(logs[c.taken[turn]], c.taken[turn]);
      }
      EXPECT_EQ(Listed(shared.Tables(), keeps), Listed(one, keeps)) << c.name;
      EXPECT_EQ(searches[0].Words() + searches[1].Words(), alone.Words()) << c.name;
    }
  }
}

// Counted in the text's order, a word keeps the rows and case of its first spelling.
TEST(WordTable, AWordGuessedForEitherCaseKeepsItsFirstAppearances) {
  const analyzer::Lexicon lexicon;
  WordTable table(lexicon, WordTable::Keeps::kRows);
  table.Count(LogOf({{"mir", 1, "mir", WordCase::kCapital}, {"mir", 1, "mira"}}), 0);
  table.Count(LogOf({{"mir", 1, "mira"}}), 1);
  const WordTable* const tables[] = {&table};
  EXPECT_EQ(Listed(tables, WordTable::Keeps::kRows),
            std::vector<std::string>{"3 1 mir\tmir\tS\tguess\t0\t\t1\n"});
}

}  // namespace
