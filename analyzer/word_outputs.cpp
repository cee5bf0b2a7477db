#include "word_outputs.h"

#include <algorithm>
#include <numeric>

#include "cp866_utf8.h"
#include "text_output.h"

namespace analyzer {

namespace {

// A table cell: the UTF-8 of CP866 text, where a tab, CR or LF would end the cell or the row, a
// blank.
void AppendCell(std::string& line, std::string_view cp866) {
  for (const char byte : cp866) {
    if (byte == '\t' || byte == '\r' || byte == '\n') {
      line += ' ';
    } else {
      line.append(common::Utf8OfCp866(static_cast<unsigned char>(byte)));
    }
  }
}

std::string_view ClassOf(const LexEntry& entry) {
  return {&entry.classLetter, 1};
}

}  // namespace

WordOutputs::WordOutputs(const Lexicon& lexicon, common::ByteSink* stream, bool table)
    : lexicon_(lexicon), stream_(stream), table_(table), slots_(table ? 1024 : 0, 0) {}

void WordOutputs::Take(const WordLog& log) {
  if (stream_ != nullptr) stream_->Write(log.stream);
  ForEachLoggedWord(log, [this](const LoggedWord& word) {
    ++words_;
    if (word.ReachedAny()) ++found_;
    if (table_) Tabulate(word);
  });
}

size_t WordOutputs::RowOf(std::string_view word, bool& isNew) {
  const size_t hash = std::hash<std::string_view>{}(word);
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    const Row& row = rows_[slots_[at] - 1];
    if (row.hash == hash && row.word == word) {
      isNew = false;
      return slots_[at] - 1;
    }
  }
  isNew = true;
  slots_[at] = static_cast<uint32_t>(rows_.size() + 1);
  rows_.push_back(Row{std::string(word), hash, 0, {}});
  if (2 * rows_.size() > slots_.size()) Rehash();
  return rows_.size() - 1;
}

void WordOutputs::Rehash() {
  slots_.assign(2 * slots_.size(), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t i = 0; i < rows_.size(); ++i) {
    size_t at = rows_[i].hash & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<uint32_t>(i + 1);
  }
}

void WordOutputs::Tabulate(const LoggedWord& word) {
  bool isNew = false;
  const size_t index = RowOf(word.Word(), isNew);
  ++rows_[index].count;
  if (!isNew) return;
  std::string& lines = rows_[index].lines;
  word.ForEachEntry([&](int e, std::string_view variant, std::span<const int64_t> rules) {
    const LexEntry& entry = lexicon_.entries[static_cast<size_t>(e)];
    AppendCell(lines, word.Word());
    for (const std::string_view cell : {entry.word.View(), ClassOf(entry), entry.note.View()}) {
      lines += '\t';
      AppendCell(lines, cell);
    }
    lines.append("\t").append(std::to_string(entry.lineNumber)).append("\t");
    AppendCell(lines, variant);
    lines += '\t';
    for (size_t i = 0; i < rules.size(); ++i) {
      lines.append(i == 0 ? "" : " ").append(std::to_string(rules[i]));
    }
    lines += '\n';
  });
  if (lines.empty()) {
    AppendCell(lines, word.Word());
    lines.append("\t\t\t\t\t\t\n");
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

void WordOutputs::WriteTable(common::ByteSink& table) const {
  table.Write("count\tword\tentry\tclass\tnote\tline\tvariant\trules\n");
  std::vector<size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rows_[a].count > rows_[b].count; });
  for (const size_t index : order) {
    const Row& row = rows_[index];
    const std::string count = std::to_string(row.count) + "\t";
    std::string_view lines = row.lines;
    while (!lines.empty()) {
      const size_t end = lines.find('\n') + 1;
      table.Write(count);
      table.Write(lines.substr(0, end));
      lines.remove_prefix(end);
    }
  }
}

}  // namespace analyzer
