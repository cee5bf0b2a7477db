#include "word_stream.h"

#include <charconv>
#include <string_view>

#include "spelled_text.h"

namespace analyzer {

namespace {

void AppendString(std::string& lines, std::string_view key, std::string_view cp866) {
  lines.append(key);
  lines += '"';
  AppendSpelled(lines, cp866, kJsonSpellings);
  lines += '"';
}

void AppendNumber(std::string& lines, int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  lines.append(digits, end);
}

}  // namespace

void AppendStreamHead(std::string& lines, const TextPlace& place, bool utf8Text) {
  lines.append("{\"offset\":");
  AppendNumber(lines, place.offset);
  if (utf8Text) {
    // Letters that stand for CP866 letters are well-formed and need no escape.
    lines.append(",\"text\":\"").append(place.letters) += '"';
  } else {
    AppendString(lines, ",\"text\":", place.letters);
  }
}

void AppendStreamTail(std::string& lines, const WordResult& result, const Lexicon& lexicon) {
  AppendString(lines, ",\"word\":", result.Word().View());
  lines.append(",\"entries\":[");
  bool first = true;
  result.ForEachEntry([&](int e, const TextWord& variant, std::span<const int32_t> rules) {
    const LexEntry& entry = lexicon.entries[static_cast<size_t>(e)];
    lines.append(first ? "" : ",");
    first = false;
    AppendString(lines, "{\"entry\":", entry.word.View());
    AppendString(lines, ",\"class\":", {&entry.classLetter, 1});
    AppendString(lines, ",\"note\":", entry.note.View());
    lines.append(",\"line\":");
    AppendNumber(lines, entry.lineNumber);
    AppendString(lines, ",\"variant\":", variant.View());
    lines.append(",\"rules\":[");
    for (size_t i = 0; i < rules.size(); ++i) {
      if (i != 0) lines += ',';
      AppendNumber(lines, rules[i]);
    }
    lines.append("]}");
  });
  lines.append("]}\n");
}

}  // namespace analyzer
