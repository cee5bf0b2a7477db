// The characters of a text in any of its encodings as the analyzer sees them: in a single-byte
// code page each byte is one character, which stands for its CP866 byte where CP866 holds it
// and for nothing the analyzer knows otherwise; UTF-8 is read as utf8_text.h says.
#pragma once

#include <array>
#include <string_view>

#include "analyzer/text/utf8_text.h"
#include "common/text_encoding.h"

namespace analyzer {

// For each byte of a text in a single-byte code page, CP866 or another: the lower-cased CP866
// letter it stands for, or 0 for every non-letter. For UTF-8, CP866's: of the CP866 bytes its
// characters stand for.
using LetterTable = std::array<unsigned char, 256>;
const LetterTable& LettersOf(common::TextEncoding encoding);

// The character at the start of bytes (not empty) of a text in the encoding.
inline TextCharacter CharacterAt(std::string_view bytes, common::TextEncoding encoding) {
  const auto byte = static_cast<unsigned char>(bytes[0]);
  if (encoding == common::TextEncoding::kCp866) return {1, byte};
  if (encoding == common::TextEncoding::kUtf8) return NextTextCharacter(bytes);
  return {1, common::CodePageOf(encoding).cp866[byte]};
}

}  // namespace analyzer
