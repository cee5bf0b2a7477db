/*
 * Passes the stream's ready lines on, counts words and found words, and gathers the table. Each
 * distinct word has its letters in arena_, directly followed by its finished rows, while distinct_
 * holds the offset and the count. The count stays out of the rows because it grows until the table
 * is written, so WriteTable puts it before each row.
 */
#include "word_outputs.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "spelled_text.h"
#include "text_output.h"

namespace analyzer {

namespace {

void AppendCell(std::string& line, std::string_view cp866) {
  AppendSpelled(line, cp866, kCellSpellings);
}

// An int64_t takes at most 20 characters with its sign, so the 24 bytes always suffice.
void AppendNumber(std::string& line, int64_t number) {
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace

WordOutputs::WordOutputs(const Lexicon& lexicon, common::ByteSink* stream, bool table)
    : lexicon_(lexicon), stream_(stream), table_(table), slots_(table ? 1024 : 2) {}

void WordOutputs::Take(const WordLog& log) {
  if (stream_ != nullptr) stream_->Write(log.stream);
  ForEachLoggedWord(log, [this](const LoggedWord& word) {
    words_ += word.Count();
    if (word.ReachedAny()) found_ += word.Count();
    if (table_) Tabulate(word);
  });
}

// The hash narrows the lookup and the comparison of letters decides it. Offsets are stored rather
// than views, since arena_ may move as it grows.
void WordOutputs::Tabulate(const LoggedWord& word) {
  const uint32_t number = slots_.Enter(
      word.Hash(), [&](uint32_t n) { return WordOf(distinct_[n]) == word.Word(); },
      [&](uint32_t n) { return distinct_[n].hash; });
  // A number below the size belongs to a word already tabulated: its rows stand, and only the
  // count rises.
  if (number < distinct_.size()) {
    distinct_[number].count += word.Count();
    return;
  }
  // The letters must be appended right after this and the rows right after them, as EndOf and
  // WriteTable rely on that order.
  distinct_.push_back({word.Hash(), word.Count(), arena_.size(), word.Word().size()});
  arena_.append(word.Word());
  AppendRows(word);
}

void WordOutputs::AppendRows(const LoggedWord& word) {
  const size_t begin = arena_.size();
  word.ForEachEntry([&](int e, std::string_view variant, std::span<const int64_t> rules) {
    const LexEntry& entry = lexicon_.entries[static_cast<size_t>(e)];
    AppendCell(arena_, word.Word());
    for (const std::string_view cell :
         {entry.word.View(), {&entry.classLetter, 1}, entry.note.View()}) {
      arena_ += '\t';
      AppendCell(arena_, cell);
    }
    arena_ += '\t';
    AppendNumber(arena_, entry.lineNumber);
    arena_ += '\t';
    AppendCell(arena_, variant);
    arena_ += '\t';
    for (size_t i = 0; i < rules.size(); ++i) {
      if (i != 0) arena_ += ' ';
      AppendNumber(arena_, rules[i]);
    }
    arena_ += '\n';
  });
  // A word that reached nothing still gets one row, with its six other cells empty.
  if (arena_.size() == begin) {
    AppendCell(arena_, word.Word());
    arena_.append("\t\t\t\t\t\t\n");
  }
}

// A word's rows end where the next word's letters begin, or at the arena's end for the last word.
size_t WordOutputs::EndOf(size_t distinct) const {
  return distinct + 1 < distinct_.size() ? distinct_[distinct + 1].at : arena_.size();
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

void WordOutputs::WriteTable(common::ByteSink& table) const {
  table.Write("count\tword\tentry\tclass\tnote\tline\tvariant\trules\n");
  std::vector<size_t> order(distinct_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The order starts as 0, 1, 2 and the sort is stable, so words of equal count stay in order of
  // first appearance.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return distinct_[a].count > distinct_[b].count; });
  for (const size_t index : order) {
    const Distinct& word = distinct_[index];
    char count[24];
    // The limit is one byte short of the buffer to leave room for the tab.
    char* const countEnd = std::to_chars(count, count + sizeof count - 1, word.count).ptr;
    *countEnd = '\t';
    const std::string_view countCell(count, static_cast<size_t>(countEnd + 1 - count));
    const size_t linesAt = word.at + word.letters;
    std::string_view lines(arena_.data() + linesAt, EndOf(index) - linesAt);
    while (!lines.empty()) {
      // Each row ends in a line feed, so the search succeeds as long as anything is left.
      const size_t end = lines.find('\n') + 1;
      table.Write(countCell);
      table.Write(lines.substr(0, end));
      lines.remove_prefix(end);
    }
  }
}

}  // namespace analyzer
