/*
 * Builds the 256-entry tables that PutSpelled looks bytes up in, and grows the buffer that pieces
 * are written into. The tables are filled during static initialization, so no other static
 * initializer may depend on them.
 */
#include "analyzer/outputs/spelled_text.h"

#include <algorithm>
#include <utility>

#include "common/cp866_utf8.h"

namespace analyzer {

namespace {

Spelling Utf8Of(int byte) {
  Spelling spelling{};
  const std::string_view utf8 = common::Utf8OfCp866(static_cast<unsigned char>(byte));
  // The bytes past the length stay zero, since PutSpelled copies all six whatever the length.
  std::memcpy(spelling.bytes, utf8.data(), utf8.size());
  spelling.length = static_cast<uint8_t>(utf8.size());
  return spelling;
}

// The JSON spellings, with '<' as it is or as \u003c.
Spellings JsonSpellings(bool escapeLessThan) {
  static constexpr char kHex[] = "0123456789abcdef";
  Spellings table{};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '"' || byte == '\\') {
      table[byte] = {{'\\', static_cast<char>(byte)}, 2};
    } else if (byte < 0x20 || (escapeLessThan && byte == '<')) {
      table[byte] = {{'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]}, 6};
    } else {
      table[byte] = Utf8Of(byte);
    }
  }
  return table;
}

}  // namespace

const Spellings kJsonSpellings = JsonSpellings(false);
const Spellings kScriptJsonSpellings = JsonSpellings(true);

const Spellings kCellSpellings = [] {
  Spellings table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = byte == '\t' || byte == '\r' || byte == '\n' ? Spelling{{' '}, 1} : Utf8Of(byte);
  }
  return table;
}();

void TextBuffer::Grow(size_t most) {
  constexpr size_t kLeast = 4096;
  // Doubling alone may fall short of a large piece: with capacity 4096, size 4000 and most 6000,
  // the new capacity is 10000.
  const size_t capacity = std::max({2 * capacity_, size_ + most, kLeast});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

}  // namespace analyzer
