/*
 * Converts UTF-8 test text to CP866, one output byte per character. Cp866 copies ASCII, decodes
 * two-byte sequences and looks the letter up with Cp866Byte; input it cannot convert aborts the
 * process.
 */
#include "tests/support/cp866.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {

// The CP866 byte of a Cyrillic code point, or -1.
int Cp866Byte(char32_t letter) {
  if (letter >= U'А' && letter <= U'Я') return 0x80 + (letter - U'А');
  // The small letters lie in two separate runs: п ends the first at 0xAF and р starts the second
  // at 0xE0.
  if (letter >= U'а' && letter <= U'п') return 0xA0 + (letter - U'а');
  if (letter >= U'р' && letter <= U'я') return 0xE0 + (letter - U'р');
  if (letter == U'Ё') return 0xF0;
  if (letter == U'ё') return 0xF1;
  return -1;
}

}  // namespace

std::string Cp866(std::string_view utf8) {
  std::string bytes;
  for (size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
      ++at;
      continue;
    }
    if ((lead & 0xE0) != 0xC0 || at + 1 >= utf8.size()) {
      std::fprintf(stderr, "Cp866: only ASCII and two-byte Cyrillic letters are known\n");
      std::abort();
    }
    // For а, the bytes D0 B0 give 0x10 << 6 | 0x30 = 0x430, which becomes 0xA0.
    const char32_t letter =
        ((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[at + 1]) & 0x3F);
    const int byte = Cp866Byte(letter);
    if (byte < 0) {
      std::fprintf(stderr, "Cp866: U+%04X has no CP866 letter\n", static_cast<unsigned>(letter));
      std::abort();
    }
    bytes += static_cast<char>(byte);
    at += 2;
  }
  return bytes;
}

}  // namespace testing_support
