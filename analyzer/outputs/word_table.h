// The word table: how many words were analyzed and how many reached an entry, and each distinct
// word with its count, its first appearance (the number of the stretch, or batch of words, that
// first held it, and its place among that log's distinct words; the stretches of a series of texts
// numbered one after another) and, as that appearance gave them, the case its guesses were made for
// and its rows as the word table writes them, or the entries its search reached. One search counts
// into a table of its own; several count each its own stretches' words into a table in shards
// (ShardedWordTable). MergeTables gives the words of tables that hold different words, to be put in
// the order of the text or of the table's rows. A guessed entry's row gives its word and class, the
// note "guess", line 0, no variant and the rule that derived it; the rows are UTF-8 with LF line
// ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/outputs/spelled_text.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/outputs/word_slots.h"

namespace analyzer {

class WordTable {
 public:
  // What is kept of each distinct word beside its count: nothing (only the words are counted),
  // its rows, or the entries its search reached, for rows given as they are.
  enum class Keeps { kNone, kRows, kEntries };

  // Where a word first appeared: in the log of the stretch numbered `log`, the `place`th distinct
  // word of it. Earlier is less.
  struct Appearance {
    uint64_t log;
    uint64_t place;
    friend auto operator<=>(const Appearance&, const Appearance&) = default;
  };

  WordTable(const Lexicon& lexicon, Keeps keeps);

  // Counts every word of the log numbered `logNumber`, the words analyzed and found too.
  void Count(const WordLog& log, uint64_t logNumber);
  // Counts words of the log numbered `logNumber` into the table only: words(each) calls
  // each(word, place) for each of them, with its place among the log's distinct words, and is
  // called three times: twice to fetch their memory, then to count them. The logs may come in any
  // order: a word's first appearance is its earliest, and where that gives its guesses for another
  // case than the one counted before, its rows are made again from it.
  template <typename Words>
  void CountWords(Words words, uint64_t logNumber) {
    if (keeps_ == Keeps::kNone) return;
    words([this](const LoggedWord& word, uint64_t) { PrefetchSlot(word); });
    words([this](const LoggedWord& word, uint64_t) { PrefetchRecord(word); });
    words([&](const LoggedWord& word, uint64_t place) { Tabulate(word, {logNumber, place}); });
    KeepNewWords();
  }

  int64_t Words() const { return words_; }
  int64_t Found() const { return found_; }
  // The distinct words, numbered from 0 in the order this table first met them.
  size_t Distinct() const { return recordAt_.size(); }
  // The word as its header line writes it, in CP866; its count; where it first appeared.
  std::string_view LettersOf(size_t word) const { return LettersAt(recordAt_[word]); }
  int64_t CountOf(size_t word) const;
  Appearance FirstOf(size_t word) const;
  // The case its first appearance's guesses were made for.
  WordCase GuessedCaseOf(size_t word) const;
  // Its rows without their counts, "word\tentry\t...\trules\n" each. Only where rows are kept.
  std::string_view RowsOf(size_t word) const;
  // The word as it was first logged, whose own count is not the table's. Only where entries are
  // kept.
  LoggedWord LoggedOf(size_t word) const;

 private:
  // Asks for the slot, and then the record, where the word will be looked for, so that the
  // memory of a log's words is fetched together.
  void PrefetchSlot(const LoggedWord& word) const;
  void PrefetchRecord(const LoggedWord& word) const;
  // Counts the word in its record, or makes its record; a word new to the table, or appearing
  // first here with guesses for another case, is kept to have its rows made.
  void Tabulate(const LoggedWord& word, Appearance first);
  // The rows, or the entries, of the words kept to have them made.
  void KeepNewWords();
  void MakeRows();
  void KeepEntries();
  void AppendRows(const LoggedWord& word);
  // The cells of a row that come from its entry, from the lexicon or guessed.
  struct RowCells {
    std::string_view entry;
    char classLetter;
    std::string_view note;
    int64_t line;
  };
  void AppendRow(std::string_view letters, const RowCells& cells, std::string_view variant,
                 std::span<const int64_t> rules);

  // A distinct word's record: its count, its first appearance, its number in the table, the case
  // of its first appearance's guesses, the length of its letters, its letters.
  static constexpr size_t kCountBytes = sizeof(int64_t);
  static constexpr size_t kFirstAt = kCountBytes;
  static constexpr size_t kNumberAt = kFirstAt + sizeof(Appearance);
  static constexpr size_t kCaseAt = kNumberAt + sizeof(uint64_t);
  static constexpr size_t kRecordHeader = kCaseAt + 2;
  std::string_view LettersAt(size_t record) const;

  const Lexicon& lexicon_;
  const Keeps keeps_;
  int64_t words_ = 0;
  int64_t found_ = 0;
  // The distinct words' records and their rows, in the order this table first met the words (a
  // word's rows made again are added at the end, its first ones left unread).
  TextBuffer records_;
  TextBuffer rows_;
  std::vector<size_t> recordAt_;  // where each distinct word's record begins
  struct RowsAt {
    size_t begin, end;
  };
  std::vector<RowsAt> rowsAt_;  // where each distinct word's rows are
  // Or each distinct word's numbers and letters as logged, and where they begin.
  std::vector<int64_t> keptNumbers_;
  std::string keptLetters_;
  struct KeptAt {
    size_t numbers, letters;
  };
  std::vector<KeptAt> keptAt_;
  WordSlots slots_;  // over the records, by where they begin
  // Of the words being counted, those to have their rows made, with their numbers.
  struct ToKeep {
    LoggedWord word;
    size_t number;
  };
  std::vector<ToKeep> toKeep_;
};

// The word table of several searches, in shards by the words' hashes, each a table of its own
// under its own lock: each search counts the words of every stretch it searched itself, shard by
// shard, those that no other search holds first, so that the searches seldom wait on one another
// and each word is kept once.
class ShardedWordTable {
 public:
  ShardedWordTable(const Lexicon& lexicon, WordTable::Keeps keeps);

  // What one search counts its stretches with: the words analyzed and found, and its words sorted
  // into the shards. One for each search, used on its thread.
  class Counter {
   public:
    explicit Counter(ShardedWordTable& table) : table_(table) {}
    // Counts every word of the log of the stretch numbered `logNumber`.
    void Count(const WordLog& log, uint64_t logNumber);
    int64_t Words() const { return words_; }
    int64_t Found() const { return found_; }

   private:
    void SortIntoShards();
    void CountShard(size_t shard, uint64_t logNumber);

    ShardedWordTable& table_;
    int64_t words_ = 0;
    int64_t found_ = 0;
    // Of the log being counted: its distinct words in order, and their places by shard.
    std::vector<LoggedWord> logged_;
    std::vector<size_t> sorted_;
    std::vector<size_t> shardBegin_;  // where each shard's places begin in sorted_, and the end
    std::vector<size_t> shardNext_;   // where the next place of each shard goes, while sorting
    std::vector<size_t> shardsLeft_;  // the shards not counted yet
  };

  // The shards' tables, each with words of its own; read once no search counts any more.
  std::vector<const WordTable*> Tables() const;

 private:
  static constexpr size_t kShards = 64;
  // Bits of the hash that neither a table's slot nor its tag is found by.
  static size_t ShardOf(uint64_t hash) { return (hash >> 32) % kShards; }
  struct alignas(64) Shard {
    Shard(const Lexicon& lexicon, WordTable::Keeps keeps) : table(lexicon, keeps) {}
    std::mutex lock;
    WordTable table;
  };
  const WordTable::Keeps keeps_;
  std::vector<std::unique_ptr<Shard>> shards_;
};

// A distinct word of tables that hold different words: its table, its number there, its count and
// its first appearance.
struct MergedWord {
  const WordTable* table;
  size_t word;
  int64_t count;
  WordTable::Appearance first;
};

// Every distinct word of the tables, in no set order.
std::vector<MergedWord> MergeTables(std::span<const WordTable* const> tables);
// The words in the order of their first appearance; in the order of the table's rows: by count,
// highest first, then by first appearance.
void PutInTextOrder(std::span<MergedWord> words);
void PutInTableOrder(std::span<MergedWord> words);

}  // namespace analyzer
