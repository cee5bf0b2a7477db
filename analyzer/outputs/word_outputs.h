// The outputs that read the words' results: the word stream (its lines made by the searches,
// written a stretch, or a batch of words, at a time, on a thread beside the searches' where there
// are several), the word table (one row for each distinct word and entry, written once the text is
// analyzed, or given as it is) and the counts of the words analyzed and of those that reached an
// entry (a word with guesses only reached none). One search's words are counted here as they are
// taken; several searches count each its own stretches' words, into one table in shards, put in
// the texts' order once every text is analyzed. Both files are UTF-8 with LF line ends, whatever
// the mode; they read the lexicon for the entries' fields.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/outputs/logs_aside.h"
#include "analyzer/outputs/spelled_text.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/outputs/word_table.h"
#include "common/byte_stream.h"

namespace analyzer {

class WordOutputs {
 public:
  // What the table keeps of each distinct word beside its count: nothing (there is no table),
  // its rows as the word table writes them (for the table and the page), or the entries its
  // search reached, for rows given as they are.
  using Table = WordTable::Keeps;

  // `stream`: where the stream goes, or none.
  WordOutputs(const Lexicon& lexicon, common::ByteSink* stream, Table table);

  // Whether the words' places in the text are wanted.
  bool WantsPlaces() const { return stream_ != nullptr; }
  // Every word of the log, in order, after every word given before; the log may be left empty.
  void Take(WordLog& log);

  // For several searches, made before they start: what a search counts the words of its own
  // stretches with, for as long as the outputs live.
  ShardedWordTable::Counter& NewSearchCounter();
  // The stream's lines of the log, in order, after those given before: its words are counted in a
  // search's table. The log's lines may be left empty.
  void TakeStream(WordLog& log);
  // From now on the stream is written beside the caller, on a thread of its own where it starts,
  // until TakeHere, which waits for every log handed over to be written and throws what ended
  // their writing.
  void TakeAside();
  void TakeHere();

  // Once every word of every text is taken: the counts of every search, and the distinct words in
  // the texts' order. What follows reads them.
  void Gather();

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
    for (const MergedWord& word : TableOrder()) {
      each(word.count, word.table->LoggedOf(word.word));
    }
  }
  // The same in the order of the words' first appearance.
  template <typename Each>
  void ForEachKeptWord(Each each) const {
    for (const MergedWord& word : TextOrder()) each(word.count, word.table->LoggedOf(word.word));
  }
  // Calls each(word, count, guessedCase) for every distinct word, in the order of its first
  // appearance: the word as its header line writes it, in CP866, and the case its guesses were
  // made for there. Only where the table is kept.
  template <typename Each>
  void ForEachDistinctWord(Each each) const {
    for (const MergedWord& word : TextOrder()) {
      each(word.table->LettersOf(word.word), word.count, word.table->GuessedCaseOf(word.word));
    }
  }

 private:
  void WriteLines(const WordLog& log);
  // The distinct words in the order of the table's rows, and in that of their first appearance.
  std::vector<MergedWord> TableOrder() const;
  std::vector<MergedWord> TextOrder() const;

  const Lexicon& lexicon_;
  common::ByteSink* const stream_;
  const Table table_;
  // The single search's words, counted as they are taken, and the number of the next log.
  WordTable own_;
  uint64_t logs_ = 0;
  // Or the table of several searches, and what each counts with.
  std::optional<ShardedWordTable> shared_;
  std::vector<std::unique_ptr<ShardedWordTable::Counter>> counters_;
  // Once gathered: the counts and the distinct words of every table, in no set order.
  int64_t words_ = 0;
  int64_t found_ = 0;
  std::vector<MergedWord> merged_;
  WordLog streamLog_;  // the stream's lines on their way to their thread
  // Last, so that its thread ends before what it works on goes.
  std::optional<LogsAside> streamAside_;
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
