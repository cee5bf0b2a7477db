#include "common/cp866_utf8.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace common {

namespace {

// The characters of the CP866 bytes 0x80 to 0xFF.
constexpr char16_t kUpperHalf[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  //
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

struct Encoded {
  char bytes[3];
  uint8_t length;
};

constexpr Encoded EncodeCharacter(char32_t character) {
  if (character < 0x80) return {{static_cast<char>(character), 0, 0}, 1};
  if (character < 0x800) {
    return {{static_cast<char>(0xC0 | (character >> 6)),
             static_cast<char>(0x80 | (character & 0x3F)), 0},
            2};
  }
  return {{static_cast<char>(0xE0 | (character >> 12)),
           static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
           static_cast<char>(0x80 | (character & 0x3F))},
          3};
}

constexpr std::array<Encoded, 256> kUtf8 = [] {
  std::array<Encoded, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = EncodeCharacter(byte < 0x80 ? char32_t(byte) : char32_t(kUpperHalf[byte - 0x80]));
  }
  return table;
}();

// The upper half by character, for the way back.
struct Back {
  char16_t character;
  uint8_t byte;
};
constexpr std::array<Back, 128> kBack = [] {
  std::array<Back, 128> table{};
  for (int i = 0; i < 128; ++i) table[i] = {kUpperHalf[i], static_cast<uint8_t>(0x80 + i)};
  std::sort(table.begin(), table.end(),
            [](const Back& a, const Back& b) { return a.character < b.character; });
  return table;
}();

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

int Cp866OfUnicode(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  const auto found = std::lower_bound(kBack.begin(), kBack.end(), character,
                                      [](const Back& a, char32_t c) { return a.character < c; });
  return found != kBack.end() && found->character == character ? found->byte : -1;
}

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
    character = character << 6 | (at(i) & 0x3F);
  }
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
  char encoded[3 * kPiece + 1];
  static_assert(sizeof(Encoded) == 4);
  while (!cp866.empty()) {
    const size_t count = std::min(cp866.size(), kPiece);
    size_t used = 0;
    for (size_t i = 0; i < count;) {
      uint64_t eight;
      if (i + 8 <= count && (std::memcpy(&eight, cp866.data() + i, 8), (eight & kHighBits) == 0)) {
        std::memcpy(encoded + used, &eight, 8);
        used += 8;
        i += 8;
        continue;
      }
      const Encoded& utf8 = kUtf8[static_cast<unsigned char>(cp866[i++])];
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
  utf8.resize(start + kLongestCharacter * cp866.size());
  char* at = utf8.data() + start;
  for (const char byte : cp866) {
    const Encoded& character = kUtf8[static_cast<unsigned char>(byte)];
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

}  // namespace common
