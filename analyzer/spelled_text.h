// CP866 text spelled out for an output in UTF-8: each byte becomes the few bytes a table gives
// it, so that the text is turned and escaped in one pass, a byte at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace analyzer {

// How one CP866 byte is written: at most six bytes.
struct Spelling {
  char bytes[6];
  uint8_t length;
};
using Spellings = std::array<Spelling, 256>;

// Each byte as a JSON string holds it: '"' and '\' after a backslash, the control characters as
// \u00XX (lower-case hex), every other byte the UTF-8 of its character.
extern const Spellings kJsonSpellings;
// Each byte as a cell of a tab-separated table holds it: a tab, CR or LF, which would end the
// cell or the row, a blank; every other byte the UTF-8 of its character.
extern const Spellings kCellSpellings;

inline void AppendSpelled(std::string& out, std::string_view cp866, const Spellings& spellings) {
  const size_t start = out.size();
  out.resize(start + sizeof(Spelling::bytes) * cp866.size());
  char* at = out.data() + start;
  for (const char byte : cp866) {
    const Spelling& spelling = spellings[static_cast<unsigned char>(byte)];
    std::memcpy(at, spelling.bytes, sizeof spelling.bytes);
    at += spelling.length;
  }
  out.resize(static_cast<size_t>(at - out.data()));
}

}  // namespace analyzer
