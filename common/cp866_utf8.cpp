/*
 * Converts CP866 text by way of a table of UTF-8 units worked out at compile time, and decodes
 * single UTF-8 characters with full checks. The sink writers work in pieces through a fixed buffer
 * on the stack, so text of any length needs no allocation there. TextSink picks the way: a code
 * page's own table where it has one, else UTF-8.
 */
#include "common/cp866_utf8.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace common {

namespace {

constexpr std::array<Utf8Unit, 256> kUtf8 = [] {
  std::array<Utf8Unit, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    // The lower half stands for itself; the upper half is looked up from 0, so byte 0x80 takes
    // element 0.
    table[byte] = Utf8UnitOf(byte < 0x80 ? char32_t(byte) : char32_t(kCp866UpperHalf[byte - 0x80]));
  }
  return table;
}();

// Writes CP866 text in a code page other than CP866: each character it lacks as "?".
void PutInCodePage(ByteSink& sink, const CodePage& page, std::string_view cp866) {
  constexpr size_t kPiece = 1024;
  char encoded[kPiece];
  while (!cp866.empty()) {
    const size_t count = std::min(cp866.size(), kPiece);
    for (size_t i = 0; i < count; ++i)
      encoded[i] = page.ofCp866[static_cast<unsigned char>(cp866[i])];
    sink.Write({encoded, count});
    cp866.remove_prefix(count);
  }
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string_view Utf8OfCp866(unsigned char byte) {
  return {kUtf8[byte].bytes, kUtf8[byte].length};
}

Utf8Character DecodeUtf8(std::string_view bytes) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.empty()) return {0, 0};
  const unsigned char lead = at(0);
  if (lead < 0x80) return {lead, 1};
  int length;
  char32_t character;
  char32_t least;
  // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, character = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, character = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, character = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (bytes.size() < static_cast<size_t>(length)) return {0, 0};
  for (int i = 1; i < length; ++i) {
    if (!IsContinuation(at(i))) return {0, 0};
    // Each further byte adds six bits: for D0 B0 the lead gives 0x10, and 0x10 << 6 | 0x30 is
    // 0x430, the letter а.
    character = character << 6 | (at(i) & 0x3F);
  }
  // Some bad values pass the lead test and are caught only here: E0 80 80 is overlong, ED A0 80
  // gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000.
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
    return {0, 0};
  return {character, length};
}

void PutUtf8(ByteSink& sink, std::string_view cp866) {
  // A piece at a time: eight ASCII bytes together are their own UTF-8 and are copied as one
  // word; any other byte's table entry is copied whole, its length too, in one four-byte move,
  // and counted by its length, the next entry covering what followed the bytes.
  constexpr size_t kPiece = 1024;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  // The extra byte is for the four-byte move of the last entry: after 1023 characters of three
  // bytes it starts at 3069 and ends at 3073, which is 3 * 1024 + 1.
  char encoded[3 * kPiece + 1];
  static_assert(sizeof(Utf8Unit) == 4);
  while (!cp866.empty()) {
    const size_t count = std::min(cp866.size(), kPiece);
    size_t used = 0;
    for (size_t i = 0; i < count;) {
      uint64_t eight;
      // Tried only where eight bytes are left in the piece, so the load never reads past the text.
      if (i + 8 <= count && (std::memcpy(&eight, cp866.data() + i, 8), (eight & kHighBits) == 0)) {
        std::memcpy(encoded + used, &eight, 8);
        used += 8;
        i += 8;
        continue;
      }
      const Utf8Unit& utf8 = kUtf8[static_cast<unsigned char>(cp866[i++])];
      std::memcpy(encoded + used, &utf8, sizeof utf8);
      used += utf8.length;
    }
    sink.Write({encoded, used});
    cp866.remove_prefix(count);
  }
}

void AppendUtf8(std::string& utf8, std::string_view cp866) {
  // Room for the longest, then each character's table entry copied.
  constexpr size_t kLongestCharacter = 3;
  const size_t start = utf8.size();
  // The string is made longest first and cut at the end: two ASCII bytes grow it by six and leave
  // two. Only the character's own bytes are copied, so nothing is written past its size.
  utf8.resize(start + kLongestCharacter * cp866.size());
  char* at = utf8.data() + start;
  for (const char byte : cp866) {
    const Utf8Unit& character = kUtf8[static_cast<unsigned char>(byte)];
    std::memcpy(at, character.bytes, character.length);
    at += character.length;
  }
  utf8.resize(static_cast<size_t>(at - utf8.data()));
}

std::string Utf8String(std::string_view cp866) {
  std::string utf8;
  for (const char byte : cp866) utf8 += Utf8OfCp866(static_cast<unsigned char>(byte));
  return utf8;
}

void TextSink::PutConverted(ByteSink& bytes, const CodePage* page, std::string_view cp866) {
  if (page != nullptr) {
    PutInCodePage(bytes, *page, cp866);
  } else {
    PutUtf8(bytes, cp866);
  }
}

std::string TextSink::AsWritten(std::string_view cp866) const {
  if (encoding_ == TextEncoding::kUtf8) return Utf8String(cp866);
  std::string written(cp866);
  // With no page here the encoding is CP866 itself, and the copy goes back unchanged.
  if (page_ != nullptr) {
    for (char& byte : written) byte = page_->ofCp866[static_cast<unsigned char>(byte)];
  }
  return written;
}

}  // namespace common
