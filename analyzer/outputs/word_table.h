// The word table of the words one search counted: how many words it analyzed and how many reached
// an entry, and each distinct word with its count, its first appearance (the number of the
// stretch, or batch of words, that first held it, and its place among that log's distinct words)
// and its rows as the word table writes them, or the entries its search reached. Several searches
// count their own stretches each into a table of their own, on their own threads; MergeTables
// gives the words of all of them in the order of the text, as one search counting every stretch
// would have them. A guessed entry's row gives its word and class, the note "guess", line 0, no
// variant and the rule that derived it; the rows are UTF-8 with LF line ends.
#pragma once

#include <cstddef>
#include <cstdint>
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

  // Counts every word of the log numbered `log`; the logs a table counts come in rising numbers.
  void Count(const WordLog& log, uint64_t logNumber);

  int64_t Words() const { return words_; }
  int64_t Found() const { return found_; }
  // The distinct words, numbered from 0 in the order this table first met them.
  size_t Distinct() const { return met_.size(); }
  // The word as its header line writes it, in CP866; its count here; where it first appeared.
  std::string_view LettersOf(size_t word) const;
  int64_t CountOf(size_t word) const;
  Appearance FirstOf(size_t word) const { return met_[word].first; }
  // Its rows without their counts, "word\tentry\t...\trules\n" each. Only where rows are kept.
  std::string_view RowsOf(size_t word) const;
  // The word as it was first logged, whose own count is not the table's. Only where entries are
  // kept.
  LoggedWord LoggedOf(size_t word) const;

 private:
  // Counts the word in its record, or makes its record and returns true when it is new.
  bool Tabulate(const LoggedWord& word, Appearance first);
  // Asks for the slots and the records the log's words will be looked for in, all at once, so
  // that their memory is fetched together.
  void PrefetchFor(const WordLog& log) const;
  // The rows, or the entries, of the words new to the table.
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

  // A distinct word's record: its count, the length of its letters, its letters.
  static constexpr size_t kCountBytes = sizeof(int64_t);
  static constexpr size_t kRecordHeader = kCountBytes + 1;
  std::string_view LettersAt(size_t record) const;
  int64_t CountAt(size_t record) const;

  const Lexicon& lexicon_;
  const Keeps keeps_;
  int64_t words_ = 0;
  int64_t found_ = 0;
  // The distinct words' records and their rows, in the order of the words' first appearance.
  TextBuffer records_;
  TextBuffer rows_;
  std::vector<size_t> rowsEnd_;  // where each distinct word's rows end
  // Or each distinct word's numbers and letters as logged, and where they begin.
  std::vector<int64_t> keptNumbers_;
  std::string keptLetters_;
  struct KeptAt {
    size_t numbers, letters;
  };
  std::vector<KeptAt> keptAt_;
  // For each distinct word: where its record begins, and where it first appeared.
  struct Met {
    size_t record;
    Appearance first;
  };
  std::vector<Met> met_;
  WordSlots slots_;                   // over the records, by where they begin
  std::vector<LoggedWord> newWords_;  // of the log being counted, those new to the table
};

// A distinct word of several tables: the table that met it first, its number there, and its
// count over all of them.
struct MergedWord {
  const WordTable* table;
  size_t word;
  int64_t count;
};

// Every distinct word of the tables, in the order of first appearance, with its count summed.
std::vector<MergedWord> MergeTables(std::span<const WordTable* const> tables);

}  // namespace analyzer
