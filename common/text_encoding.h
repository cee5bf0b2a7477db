// The encodings a text may be read and written in. Inside, the programs work on CP866; a text in
// another encoding is read as the CP866 bytes of those of its characters that CP866 holds, and
// their text is written back in the text's encoding. CP1251, KOI8-R and ISO-8859-5, like CP866,
// are a byte a character, ASCII below 0x80: their tables come from the system's converter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

enum class TextEncoding : uint8_t { kCp866, kUtf8, kCp1251, kKoi8R, kIso88595 };

inline constexpr TextEncoding kTextEncodings[] = {TextEncoding::kCp866, TextEncoding::kUtf8,
                                                  TextEncoding::kCp1251, TextEncoding::kKoi8R,
                                                  TextEncoding::kIso88595};

// The name an option gives it: "cp866", "utf8", "cp1251", "koi8-r", "iso-8859-5".
std::string_view OptionName(TextEncoding encoding);
// The encoding of an option's name, or none.
std::optional<TextEncoding> EncodingNamed(std::string_view name);
// The name messages give it: "CP866", "UTF-8", "CP1251", "KOI8-R", "ISO-8859-5".
std::string_view DisplayName(TextEncoding encoding);

// The characters of the CP866 bytes 0x80 to 0xFF.
inline constexpr char16_t kCp866UpperHalf[128] = {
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

// The CP866 byte of a character, or -1 when CP866 does not hold it.
int Cp866OfUnicode(char32_t character);

// Whether the encoding is one of the single-byte ones other than CP866.
constexpr bool IsOtherCodePage(TextEncoding encoding) {
  return encoding != TextEncoding::kCp866 && encoding != TextEncoding::kUtf8;
}

// The UTF-8 of a character below U+10000, as the tables hold it: one to three bytes and their
// count, four bytes that are copied in one move.
struct Utf8Unit {
  char bytes[3];
  uint8_t length;
};
constexpr Utf8Unit Utf8UnitOf(char32_t character) {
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

// A single-byte code page other than CP866, as a text in it is read and written.
struct CodePage {
  // The CP866 byte of each byte's character, or -1 where CP866 lacks it or the byte stands for
  // no character.
  std::array<int16_t, 256> cp866;
  // Each CP866 byte's character in this code page, or '?' where the code page lacks it.
  std::array<char, 256> ofCp866;
  // The UTF-8 of each byte's character; U+FFFD for a byte that stands for no character.
  std::array<Utf8Unit, 256> utf8;

  std::string_view Utf8Of(unsigned char byte) const {
    return {utf8[byte].bytes, utf8[byte].length};
  }
};

// The code page of an encoding for which IsOtherCodePage holds.
const CodePage& CodePageOf(TextEncoding encoding);

}  // namespace common
