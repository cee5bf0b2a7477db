/*
 * Passes the words' results on to the stream, the table and the counts. A single search gives each
 * log to Take, which has its lines written and its words counted in own_; several searches count
 * through what NewSearchCounter hands out and bring their lines through TakeStream. Gather then
 * reads whichever table was used and fills words_, found_ and merged_, on which WriteStats and
 * WriteTable rest, so it has to come before them.
 */
#include "analyzer/outputs/word_outputs.h"

#include <utility>

#include "analyzer/outputs/spelled_text.h"
#include "common/text_output.h"

namespace analyzer {

WordOutputs::WordOutputs(const Lexicon& lexicon, common::ByteSink* stream, Table table)
    : lexicon_(lexicon), stream_(stream), table_(table), own_(lexicon, table) {}

void WordOutputs::Take(WordLog& log) {
  // Only log.stream can be swapped away here; the logged words stay in the log for the count that
  // follows.
  TakeStream(log);
  own_.Count(log, logs_++);
}

ShardedWordTable::Counter& WordOutputs::NewSearchCounter() {
  if (!shared_) shared_.emplace(lexicon_, table_);
  return *counters_.emplace_back(std::make_unique<ShardedWordTable::Counter>(*shared_));
}

void WordOutputs::TakeStream(WordLog& log) {
  if (streamAside_) {
    std::swap(streamLog_.stream, log.stream);
    streamAside_->Hand(streamLog_);
  } else {
    WriteLines(log);
  }
}

void WordOutputs::WriteLines(const WordLog& log) {
  if (stream_ != nullptr) stream_->Write(log.stream.View());
}

void WordOutputs::TakeAside() {
  if (stream_ != nullptr) streamAside_.emplace([this](const WordLog& log) { WriteLines(log); });
}

void WordOutputs::TakeHere() {
  if (!streamAside_) return;
  try {
    streamAside_->Finish();
  } catch (...) {
    // Dropped on failure too, so that the failed writer gets no more logs and TakeStream goes back
    // to writing on the caller's thread.
    streamAside_.reset();
    throw;
  }
  streamAside_.reset();
}

void WordOutputs::Gather() {
  std::vector<const WordTable*> tables;
  if (shared_) {
    tables = shared_->Tables();
    words_ = found_ = 0;
    for (const auto& counter : counters_) {
      words_ += counter->Words();
      found_ += counter->Found();
    }
  } else {
    tables.push_back(&own_);
    words_ = own_.Words();
    found_ = own_.Found();
  }
  if (table_ != Table::kNone) merged_ = MergeTables(tables);
}

void WordOutputs::WriteStats(common::ByteSink& console) const {
  console.Write("slov=");
  common::PutInt(console, words_);
  console.Write(" najdeno=");
  common::PutInt(console, found_);
  console.Write(" neizw.=");
  common::PutInt(console, words_ - found_);
  common::PutLineEnd(console);
}

std::vector<MergedWord> WordOutputs::TableOrder() const {
  std::vector<MergedWord> order = merged_;
  PutInTableOrder(order);
  return order;
}

std::vector<MergedWord> WordOutputs::TextOrder() const {
  std::vector<MergedWord> order = merged_;
  PutInTextOrder(order);
  return order;
}

void WordOutputs::WriteTable(common::ByteSink& table) const {
  table.Write("count\tword\tentry\tclass\tnote\tline\tvariant\trules\n");
  for (const MergedWord& word : TableOrder()) {
    char cell[kMostNumberBytes + 1];
    char* const cellEnd = PutNumber(cell, word.count);
    *cellEnd = '\t';
    const std::string_view countCell(cell, static_cast<size_t>(cellEnd + 1 - cell));
    // The kept rows lack the count column, so a word counted 5 times with three rows gets 5 and a
    // tab before each of the three.
    std::string_view lines = word.table->RowsOf(word.word);
    while (!lines.empty()) {
      const size_t end = lines.find('\n') + 1;
      table.Write(countCell);
      table.Write(lines.substr(0, end));
      lines.remove_prefix(end);
    }
  }
}

}  // namespace analyzer
