#include "word_stream.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "cp866_utf8.h"

namespace analyzer {

namespace {

// Each CP866 byte as it stands inside a JSON string: at most six bytes.
struct Escaped {
  char bytes[6];
  uint8_t length;
};

const std::array<Escaped, 256> kJsonOf = [] {
  static constexpr char kHex[] = "0123456789abcdef";
  std::array<Escaped, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    Escaped& escaped = table[byte];
    if (byte == '"' || byte == '\\') {
      escaped = {{'\\', static_cast<char>(byte)}, 2};
    } else if (byte < 0x20) {
      escaped = {{'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]}, 6};
    } else {
      const std::string_view utf8 = common::Utf8OfCp866(static_cast<unsigned char>(byte));
      std::memcpy(escaped.bytes, utf8.data(), utf8.size());
      escaped.length = static_cast<uint8_t>(utf8.size());
    }
  }
  return table;
}();

void AppendJsonText(std::string& lines, std::string_view cp866) {
  const size_t start = lines.size();
  lines.resize(start + sizeof(Escaped::bytes) * cp866.size());
  char* at = lines.data() + start;
  for (const char byte : cp866) {
    const Escaped& escaped = kJsonOf[static_cast<unsigned char>(byte)];
    std::memcpy(at, escaped.bytes, sizeof escaped.bytes);
    at += escaped.length;
  }
  lines.resize(static_cast<size_t>(at - lines.data()));
}

void AppendString(std::string& lines, std::string_view key, std::string_view cp866) {
  lines.append(key);
  lines += '"';
  AppendJsonText(lines, cp866);
  lines += '"';
}

void AppendNumber(std::string& lines, int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  lines.append(digits, end);
}

}  // namespace

void AppendStreamLine(std::string& lines, const WordResult& result, const TextPlace& place,
                      bool utf8Text, const Lexicon& lexicon) {
  lines.append("{\"offset\":");
  AppendNumber(lines, place.offset);
  if (utf8Text) {
    // Letters that stand for CP866 letters are well-formed and need no escape.
    lines.append(",\"text\":\"").append(place.letters) += '"';
  } else {
    AppendString(lines, ",\"text\":", place.letters);
  }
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
