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

// A JSON string's content: the UTF-8 of CP866 text, with '"' and '\' after a backslash and the
// control characters as \u00XX.
void PutJsonText(common::ByteSink& sink, std::string_view cp866) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char byte : cp866) {
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '"' || byte == '\\') {
      sink.Put('\\');
      sink.Put(byte);
    } else if (code < 0x20) {
      sink.Write("\\u00");
      sink.Put(kHex[code >> 4]);
      sink.Put(kHex[code & 0xF]);
    } else {
      sink.Write(common::Utf8OfCp866(code));
    }
  }
}

void PutJsonString(common::ByteSink& sink, std::string_view key, std::string_view cp866) {
  sink.Write(key);
  sink.Put('"');
  PutJsonText(sink, cp866);
  sink.Put('"');
}

std::string_view ClassOf(const LexEntry& entry) {
  return {&entry.classLetter, 1};
}

}  // namespace

WordOutputs::WordOutputs(const Lexicon& lexicon, bool utf8Text, common::ByteSink* stream,
                         bool table)
    : lexicon_(lexicon), utf8Text_(utf8Text), stream_(stream), table_(table) {}

void WordOutputs::Take(const WordLog& log) {
  ForEachLoggedWord(log, [this](const LoggedWord& word) {
    ++words_;
    if (word.ReachedAny()) ++found_;
    if (stream_ != nullptr) Stream(word);
    if (table_) Tabulate(word);
  });
}

void WordOutputs::Stream(const LoggedWord& word) {
  common::ByteSink& sink = *stream_;
  sink.Write("{\"offset\":");
  common::PutInt(sink, word.Offset());
  if (utf8Text_) {
    // Letters that stand for CP866 letters are well-formed and need no escape.
    sink.Write(",\"text\":\"");
    sink.Write(word.Text());
    sink.Put('"');
  } else {
    PutJsonString(sink, ",\"text\":", word.Text());
  }
  PutJsonString(sink, ",\"word\":", word.Word());
  sink.Write(",\"entries\":[");
  bool first = true;
  word.ForEachEntry([&](int e, std::string_view variant, std::span<const int64_t> rules) {
    const LexEntry& entry = lexicon_.entries[static_cast<size_t>(e)];
    sink.Write(first ? "" : ",");
    first = false;
    PutJsonString(sink, "{\"entry\":", entry.word.View());
    PutJsonString(sink, ",\"class\":", ClassOf(entry));
    PutJsonString(sink, ",\"note\":", entry.note.View());
    sink.Write(",\"line\":");
    common::PutInt(sink, entry.lineNumber);
    PutJsonString(sink, ",\"variant\":", variant);
    sink.Write(",\"rules\":[");
    for (size_t i = 0; i < rules.size(); ++i) {
      if (i != 0) sink.Put(',');
      common::PutInt(sink, rules[i]);
    }
    sink.Write("]}");
  });
  sink.Write("]}\n");
}

void WordOutputs::Tabulate(const LoggedWord& word) {
  if (const auto known = rowOf_.find(word.Word()); known != rowOf_.end()) {
    ++rows_[known->second].count;
    return;
  }
  rowOf_.emplace(word.Word(), rows_.size());
  Row& row = rows_.emplace_back(Row{1, {}});
  std::string& lines = row.lines;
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
