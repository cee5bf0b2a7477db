// The outputs that read the words' results, on the thread that writes: the word stream (its lines
// made by the searches, written as each word is given), the word table (one row for
// each distinct word and entry, written once the text is analyzed) and the counts of the words
// analyzed and of those that reached an entry. Both files are UTF-8 with LF line ends, whatever
// the mode; they read the lexicon for the entries' fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "lexicon.h"
#include "word_log.h"

namespace analyzer {

class WordOutputs {
 public:
  // `stream`: where the stream goes, or none; `table`: whether the table is kept.
  WordOutputs(const Lexicon& lexicon, common::ByteSink* stream, bool table);

  // Whether the words' places in the text are wanted.
  bool WantsPlaces() const { return stream_ != nullptr; }
  // Every word of the log, in order, after every word given before.
  void Take(const WordLog& log);

  // "slov=W najdeno=F neizw.=U" and the line end.
  void WriteStats(common::ByteSink& console) const;
  // The heading and the rows, by count, highest first, then by the word's first appearance.
  void WriteTable(common::ByteSink& table) const;

 private:
  void Tabulate(const LoggedWord& word);
  // The row of the word, a new one on its first appearance.
  size_t RowOf(std::string_view word, bool& isNew);
  void Rehash();

  // A distinct word, and its rows, each without its count: "word\tentry\t...\trules\n".
  struct Row {
    std::string word;
    size_t hash;
    int64_t count;
    std::string lines;
  };

  const Lexicon& lexicon_;
  common::ByteSink* const stream_;
  const bool table_;
  int64_t words_ = 0;
  int64_t found_ = 0;
  std::vector<Row> rows_;  // in the order of the words' first appearance
  // Open addressing over rows_: each slot 0 or a row's index + 1; never more than half full.
  std::vector<uint32_t> slots_;
};

// Hands each word's result to the outputs as soon as the word ends: for a single search.
class ResultsAtOnce final : public WordResultReader {
 public:
  ResultsAtOnce(WordOutputs& outputs, const TextPlace* place, bool utf8, const Lexicon& lexicon)
      : outputs_(outputs), logger_(place, utf8, lexicon) {
    logger_.Into(log_);
  }
  void Read(const WordResult& result) override {
    logger_.Read(result);
    outputs_.Take(log_);
    log_.Clear();
  }

 private:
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
