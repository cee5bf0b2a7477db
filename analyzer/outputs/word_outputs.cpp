#include "analyzer/outputs/word_outputs.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <numeric>

#include "analyzer/outputs/spelled_text.h"
#include "common/text_output.h"

namespace analyzer {

WordOutputs::WordOutputs(const Lexicon& lexicon, common::ByteSink* stream, Table table)
    : lexicon_(lexicon), stream_(stream), table_(table), slots_(table != Table::kNone ? 1024 : 2) {}

void WordOutputs::Take(WordLog& log) {
  if (streamAside_) {
    std::swap(streamLog_.stream, log.stream);
    streamAside_->Hand(streamLog_);
  } else {
    WriteLines(log);
  }
  if (tableAside_) {
    tableAside_->Hand(log);
  } else {
    CountAndTabulate(log);
  }
}

void WordOutputs::WriteLines(const WordLog& log) {
  if (stream_ != nullptr) stream_->Write(log.stream.View());
}

void WordOutputs::CountAndTabulate(const WordLog& log) {
  const bool tabulates = table_ != Table::kNone;
  if (tabulates) PrefetchFor(log);
  ForEachLoggedWord(log, [this, tabulates](const LoggedWord& word) {
    words_ += word.Count();
    if (word.ReachedAny()) found_ += word.Count();
    if (tabulates && Tabulate(word)) newWords_.push_back(word);
  });
  if (table_ == Table::kEntries) {
    KeepEntries();
  } else {
    MakeRows();
  }
  newWords_.clear();
}

void WordOutputs::MakeRows() {
  // The rows of the words new to the table are made once all their entries are asked for.
  for (const LoggedWord& word : newWords_) {
    word.ForEachEntry([this](int e, std::string_view, std::span<const int64_t>) {
      const LexEntry& entry = lexicon_.entries[static_cast<size_t>(e)];
      PrefetchAt(&entry);
      PrefetchAt(reinterpret_cast<const char*>(&entry + 1) - 1);
    });
  }
  for (const LoggedWord& word : newWords_) {
    AppendRows(word);
    rowsEnd_.push_back(rows_.Size());
  }
}

void WordOutputs::KeepEntries() {
  for (const LoggedWord& word : newWords_) {
    keptAt_.push_back({keptNumbers_.size(), keptLetters_.size()});
    const std::span<const int64_t> numbers = word.OwnNumbers();
    keptNumbers_.insert(keptNumbers_.end(), numbers.begin(), numbers.end());
    keptLetters_.append(word.OwnLetters());
  }
}

void WordOutputs::TakeAside() {
  if (stream_ != nullptr) streamAside_.emplace([this](const WordLog& log) { WriteLines(log); });
  if (table_ != Table::kNone) {
    tableAside_.emplace([this](const WordLog& log) { CountAndTabulate(log); });
  }
}

void WordOutputs::TakeHere() {
  std::exception_ptr failure;
  for (std::optional<LogsAside>* const aside : {&streamAside_, &tableAside_}) {
    if (!*aside) continue;
    try {
      (*aside)->Finish();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    aside->reset();
  }
  if (failure) std::rethrow_exception(failure);
}

std::string_view WordOutputs::LettersAt(size_t record) const {
  const std::string_view records = records_.View();
  return records.substr(record + kRecordHeader,
                        static_cast<unsigned char>(records[record + kCountBytes]));
}

int64_t WordOutputs::CountAt(size_t record) const {
  int64_t count;
  std::memcpy(&count, records_.View().data() + record, sizeof count);
  return count;
}

void WordOutputs::PrefetchFor(const WordLog& log) const {
  ForEachLoggedWord(log, [this](const LoggedWord& word) { slots_.Prefetch(word.Hash()); });
  ForEachLoggedWord(log, [this](const LoggedWord& word) {
    slots_.WithLikelyValue(
        word.Hash(), [this](uint64_t record) { PrefetchAt(records_.View().data() + record); });
  });
}

bool WordOutputs::Tabulate(const LoggedWord& word) {
  const std::string_view letters = word.Word();
  const size_t added = records_.Size();
  const uint64_t record = slots_.Enter(
      word.Hash(), added, [&](uint64_t at) { return LettersAt(at) == letters; },
      [&](uint64_t at) { return HashOfWord(LettersAt(at)); });
  if (record != added) {
    const int64_t count = CountAt(record) + word.Count();
    std::memcpy(records_.At(record), &count, sizeof count);
    return false;
  }
  char* at = records_.Room(kRecordHeader + letters.size());
  const int64_t count = word.Count();
  std::memcpy(at, &count, sizeof count);
  at[kCountBytes] = static_cast<char>(letters.size());
  at[kCountBytes + 1] = static_cast<char>(word.GuessedCase());
  records_.EndAt(Put(at + kRecordHeader, letters));
  return true;
}

void WordOutputs::AppendRow(std::string_view letters, const RowCells& cells,
                            std::string_view variant, std::span<const int64_t> rules) {
  // Six tabs, the line's number and its end.
  char* at = rows_.Room(6 + kMostNumberBytes + 1 +
                        kMostSpelledBytes * (letters.size() + cells.entry.size() + 1 +
                                             cells.note.size() + variant.size()) +
                        (kMostNumberBytes + 1) * rules.size());
  at = PutSpelled(at, letters, kCellSpellings);
  for (const std::string_view cell : {cells.entry, {&cells.classLetter, 1}, cells.note}) {
    *at++ = '\t';
    at = PutSpelled(at, cell, kCellSpellings);
  }
  *at++ = '\t';
  at = PutNumber(at, cells.line);
  *at++ = '\t';
  at = PutSpelled(at, variant, kCellSpellings);
  *at++ = '\t';
  for (size_t i = 0; i < rules.size(); ++i) {
    if (i != 0) *at++ = ' ';
    at = PutNumber(at, rules[i]);
  }
  *at++ = '\n';
  rows_.EndAt(at);
}

void WordOutputs::AppendRows(const LoggedWord& word) {
  const std::string_view letters = word.Word();
  const size_t begin = rows_.Size();
  word.ForEachEntry([&](int e, std::string_view variant, std::span<const int64_t> rules) {
    const LexEntry& entry = lexicon_.entries[static_cast<size_t>(e)];
    AppendRow(letters, {entry.word.View(), entry.classLetter, entry.note.View(), entry.lineNumber},
              variant, rules);
  });
  word.ForEachGuess([&](const LoggedWord::Guess& guess) {
    const int64_t rule = guess.rule;
    AppendRow(letters, {guess.word, guess.classLetter, kGuessNote, 0}, {},
              std::span(&rule, guess.rule != 0 ? 1 : 0));
  });
  if (rows_.Size() == begin) {
    constexpr std::string_view kNoEntry = "\t\t\t\t\t\t\n";
    char* const at = rows_.Room(kMostSpelledBytes * letters.size() + kNoEntry.size());
    rows_.EndAt(Put(PutSpelled(at, letters, kCellSpellings), kNoEntry));
  }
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

std::vector<WordOutputs::Counted> WordOutputs::TableOrder() const {
  std::vector<Counted> order;
  order.reserve(rowsEnd_.size() + keptAt_.size());  // one of them is kept
  ForEachDistinctWord([&](std::string_view, int64_t count, WordCase) {
    order.push_back({count, order.size()});
  });
  std::stable_sort(order.begin(), order.end(),
                   [](const Counted& a, const Counted& b) { return a.count > b.count; });
  return order;
}

void WordOutputs::WriteTable(common::ByteSink& table) const {
  table.Write("count\tword\tentry\tclass\tnote\tline\tvariant\trules\n");
  for (const auto& [count, number] : TableOrder()) {
    char cell[kMostNumberBytes + 1];
    char* const cellEnd = PutNumber(cell, count);
    *cellEnd = '\t';
    const std::string_view countCell(cell, static_cast<size_t>(cellEnd + 1 - cell));
    const size_t begin = number == 0 ? 0 : rowsEnd_[number - 1];
    std::string_view lines = rows_.View().substr(begin, rowsEnd_[number] - begin);
    while (!lines.empty()) {
      const size_t end = lines.find('\n') + 1;
      table.Write(countCell);
      table.Write(lines.substr(0, end));
      lines.remove_prefix(end);
    }
  }
}

}  // namespace analyzer
