// The outputs that read the words' results, on the thread that writes (with several searches, on
// threads beside it): the word stream (its lines made by the searches, written a stretch, or a
// batch of words, at a time), the word table (one row for each distinct word and entry, written
// once the text is analyzed, or given as it is) and the counts of the words analyzed and of those
// that reached an entry (a word with guesses only reached none). A guessed entry's row gives its
// word and class, the note "guess", line 0, no variant and the rule that derived it. Both files are
// UTF-8 with LF line ends, whatever the mode; they read the lexicon for the entries' fields.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/outputs/logs_aside.h"
#include "analyzer/outputs/spelled_text.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/outputs/word_slots.h"
#include "common/byte_stream.h"

namespace analyzer {

class WordOutputs {
 public:
  // What the table keeps of each distinct word beside its count: nothing (there is no table),
  // its rows as the word table writes them (for the table and the page), or the entries its
  // search reached, for rows given as they are.
  enum class Table { kNone, kRows, kEntries };

  // `stream`: where the stream goes, or none.
  WordOutputs(const Lexicon& lexicon, common::ByteSink* stream, Table table);

  // Whether the words' places in the text are wanted.
  bool WantsPlaces() const { return stream_ != nullptr; }
  // Every word of the log, in order, after every word given before; the log may be left empty.
  void Take(WordLog& log);
  // From now on the logs are taken beside the caller, where threads start: the stream written on
  // one thread, the table tabulated on another, until TakeHere, which waits for every log handed
  // over to be taken and throws what ended their taking (the stream's first).
  void TakeAside();
  void TakeHere();

  // "slov=W najdeno=F neizw.=U" and the line end.
  void WriteStats(common::ByteSink& console) const;
  // The heading and the rows, by count, highest first, then by the word's first appearance. Only
  // where the rows are kept.
  void WriteTable(common::ByteSink& table) const;
  // Calls each(count, word) for every distinct word in the order of the table's rows, with the
  // word as it was first logged (whose own count is not the table's). Only where the entries are
  // kept.
  template <typename Each>
  void ForEachTableWord(Each each) const {
    for (const auto& [count, number] : TableOrder()) each(count, KeptWord(number));
  }
  // The same in the order of the words' first appearance.
  template <typename Each>
  void ForEachKeptWord(Each each) const {
    size_t number = 0;
    ForEachDistinctWord(
        [&](std::string_view, int64_t count, WordCase) { each(count, KeptWord(number++)); });
  }
  // Calls each(word, count, guessedCase) for every distinct word, in the order of its first
  // appearance: the word as its header line writes it, in CP866, and the case its guesses were
  // made for there. Only where the table is kept.
  template <typename Each>
  void ForEachDistinctWord(Each each) const {
    for (size_t record = 0; record < records_.Size();
         record += kRecordHeader + LettersAt(record).size()) {
      each(LettersAt(record), CountAt(record), GuessedCaseAt(record));
    }
  }

 private:
  void WriteLines(const WordLog& log);
  // The counts, and the table where it is kept.
  void CountAndTabulate(const WordLog& log);
  // Counts the word in its record, or makes its record and returns true when it is new.
  bool Tabulate(const LoggedWord& word);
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
  // The number of each distinct word, in the order of the table's rows, with its count.
  struct Counted {
    int64_t count;
    size_t number;
  };
  std::vector<Counted> TableOrder() const;
  // The distinct word of that number, from 0, as it was first logged.
  LoggedWord KeptWord(size_t number) const {
    const KeptAt& at = keptAt_[number];
    return LoggedWord(std::span(keptNumbers_).subspan(at.numbers),
                      std::string_view(keptLetters_).substr(at.letters));
  }

  // A distinct word's record: its count, the length of its letters, the case its first
  // appearance's guesses were made for, its letters.
  static constexpr size_t kCountBytes = sizeof(int64_t);
  static constexpr size_t kRecordHeader = kCountBytes + 2;
  std::string_view LettersAt(size_t record) const;
  int64_t CountAt(size_t record) const;
  WordCase GuessedCaseAt(size_t record) const {
    return static_cast<WordCase>(records_.View()[record + kCountBytes + 1]);
  }

  const Lexicon& lexicon_;
  common::ByteSink* const stream_;
  const Table table_;
  int64_t words_ = 0;
  int64_t found_ = 0;
  // The distinct words' records, and their rows, each without its count:
  // "word\tentry\t...\trules\n", both in the order of the words' first appearance.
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
  WordSlots slots_;                   // over the records, by where they begin
  std::vector<LoggedWord> newWords_;  // of the log being taken, those new to the table
  WordLog streamLog_;                 // the stream's lines on their way to their thread
  // Last, so that their threads end before what they work on goes.
  std::optional<LogsAside> streamAside_, tableAside_;
};

// The single search gives the words' results to the outputs a batch of words at a time, as each
// stretch of several searches does, so that a word repeated within the run is logged once.
class ResultsInBatches final : public WordResultReader {
 public:
  ResultsInBatches(WordOutputs& outputs, const TextPlace* place, common::TextEncoding encoding,
                   const Lexicon& lexicon)
      : outputs_(outputs), logger_(place, encoding, lexicon) {
    logger_.Into(log_);
  }
  void Read(const WordResult& result) override {
    logger_.Read(result);
    if (log_.words == kBatchWords) GiveOut();
  }
  // Gives the words read since the last were given; what fails to be given is not given again.
  void GiveOut() {
    try {
      outputs_.Take(log_);
    } catch (...) {
      log_.Clear();
      throw;
    }
    log_.Clear();
  }

 private:
  // About as many words as a stretch of several searches holds.
  static constexpr int64_t kBatchWords = 8192;

  WordOutputs& outputs_;
  WordLogger logger_;
  WordLog log_;
};

// What the scan of the text gives beyond outfile: the progress lines unless it is quiet, and
// each word's result to the outputs, where there are any.
struct ScanOutputs {
  bool progress = true;
  WordOutputs* words = nullptr;
};

// A sink for what nobody is to see: the console of a quiet run.
class Silence final : public common::ByteSink {
 public:
  Silence() : ByteSink(buffer_, sizeof buffer_) {}

 private:
  void Deliver(std::string_view) override {}
  char buffer_[256];
};

}  // namespace analyzer
