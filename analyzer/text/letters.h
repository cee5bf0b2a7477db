// The Cyrillic letters of CP866 and their lower-casing.
#pragma once

namespace analyzer {

inline constexpr char kSmallYe = static_cast<char>(0xA5);      // е
inline constexpr char kSmallI = static_cast<char>(0xA8);       // и
inline constexpr char kSmallShortI = static_cast<char>(0xA9);  // й
inline constexpr char kSmallYo = static_cast<char>(0xF1);      // ё

// А…Я (0x80-0x9F), а…п (0xA0-0xAF), р…я (0xE0-0xEF), Ё (0xF0) and ё (0xF1).
constexpr bool IsCyrillicLetter(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0xAF) || (byte >= 0xE0 && byte <= 0xF1);
}

// А…Я (0x80-0x9F) and Ё (0xF0).
constexpr bool IsCapitalCyrillic(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) || byte == 0xF0;
}

// А…П become а…п, Р…Я become р…я and Ё becomes ё; every other byte stays as it is.
constexpr unsigned char ToLowerCyrillic(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x8F) return byte + 0x20;
  if (byte >= 0x90 && byte <= 0x9F) return byte + 0x50;
  if (byte == 0xF0) return 0xF1;
  return byte;
}

}  // namespace analyzer
