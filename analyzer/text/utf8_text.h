// The characters of a UTF-8 text as the analyzer sees them: each character that CP866 holds
// stands for its CP866 byte; a mark that a word may hold stands for that mark; every other
// character, and every byte outside a well-formed UTF-8 sequence, stands for nothing the analyzer
// knows and is copied as its own bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analyzer/text/word_marks.h"

namespace analyzer {

struct TextCharacter {
  int length;  // bytes taken: those of the character, or 1 for a byte outside a character
  // Its CP866 byte; for a character CP866 lacks, the mark it is in a word (word_marks.h), or
  // kNoCp866.
  int cp866;
};

// For a lead byte 0xD0 or 0xD1 and each continuation byte 0x80 to 0xBF: the CP866 byte of the
// character when it is a Russian letter (А to я, Ё, ё), else 0.
constexpr std::array<uint8_t, 64> RussianLettersAfter(unsigned char lead) {
  std::array<uint8_t, 64> table{};
  for (int second = 0; second < 64; ++second) {
    const char32_t character = ((lead & 0x1Fu) << 6) | static_cast<unsigned>(second);
    if (character >= 0x0410 && character <= 0x043F) table[second] = 0x80 + (character - 0x0410);
    if (character >= 0x0440 && character <= 0x044F) table[second] = 0xE0 + (character - 0x0440);
    if (character == 0x0401) table[second] = 0xF0;
    if (character == 0x0451) table[second] = 0xF1;
  }
  return table;
}
inline constexpr std::array<uint8_t, 64> kLettersAfterD0 = RussianLettersAfter(0xD0);
inline constexpr std::array<uint8_t, 64> kLettersAfterD1 = RussianLettersAfter(0xD1);

// Any character: decoded in full.
TextCharacter DecodeTextCharacter(std::string_view bytes);

// The character at the start of bytes (not empty). A character cut short by the end of bytes is
// a byte outside a character. ASCII and the Russian letters, nearly all of a Russian text, take
// a test or a table lookup; every other character is decoded in full.
inline TextCharacter NextTextCharacter(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, lead};
  if ((lead == 0xD0 || lead == 0xD1) && bytes.size() >= 2) {
    const auto second = static_cast<unsigned char>(bytes[1]);
    if ((second & 0xC0) == 0x80) {
      const uint8_t letter = (lead == 0xD0 ? kLettersAfterD0 : kLettersAfterD1)[second & 0x3F];
      if (letter != 0) return {2, letter};
    }
  }
  return DecodeTextCharacter(bytes);
}

// True for bytes that are plainly UTF-8 Russian text: well-formed throughout (a character cut by
// their end aside), with Russian letters among them.
bool IsPlainlyUtf8Russian(std::string_view bytes);

// How many bytes at the end of bytes may be the beginning of a character that goes on past them:
// they are decoded once the bytes after them are there.
size_t CutCharacterLength(std::string_view bytes);

}  // namespace analyzer
