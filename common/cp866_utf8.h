// CP866 and UTF-8. Every CP866 byte is one character; the bytes 0x00 to 0x7F are ASCII. These
// tables turn a CP866 byte into the UTF-8 of its character and a UTF-8 character back into its
// CP866 byte, where CP866 holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_stream.h"

namespace common {

// The CP866 byte of a character, or -1 when CP866 does not hold it.
int Cp866OfUnicode(char32_t character);
// The UTF-8 of a CP866 byte's character: one to three bytes.
std::string_view Utf8OfCp866(unsigned char byte);

// One UTF-8 character at the start of bytes. A length of 0 means the bytes do not begin with a
// well-formed character: a byte that cannot begin one, an overlong form, a surrogate, a value
// past U+10FFFF, or a character cut short by the end of the bytes.
struct Utf8Character {
  char32_t character;
  int length;
};
Utf8Character DecodeUtf8(std::string_view bytes);

// Writes the UTF-8 of CP866 text.
void PutUtf8(ByteSink& sink, std::string_view cp866);
// Appends the UTF-8 of CP866 text; the string keeps its storage from call to call.
void AppendUtf8(std::string& utf8, std::string_view cp866);
// The UTF-8 of CP866 text.
std::string Utf8String(std::string_view cp866);

// Where a program's CP866 text and bytes copied as they stand go into one sink, in order: the
// text as it is, or, for a UTF-8 output, as the UTF-8 of its characters.
class TextSink {
 public:
  TextSink(ByteSink& bytes, bool utf8) : bytes_(bytes), utf8_(utf8) {}

  void Text(std::string_view cp866) {
    if (utf8_) {
      PutUtf8(bytes_, cp866);
    } else {
      bytes_.Write(cp866);
    }
  }
  void Raw(std::string_view bytes) { bytes_.Write(bytes); }
  ByteSink& Bytes() { return bytes_; }
  // Text as this sink writes it, for a message written elsewhere.
  std::string AsWritten(std::string_view cp866) const {
    return utf8_ ? Utf8String(cp866) : std::string(cp866);
  }

 private:
  ByteSink& bytes_;
  bool utf8_;
};

}  // namespace common
