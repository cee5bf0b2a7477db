// CP866 and UTF-8. Every CP866 byte is one character; the bytes 0x00 to 0x7F are ASCII. These
// tables turn a CP866 byte into the UTF-8 of its character (text_encoding.h has the way back, a
// character's CP866 byte); the text sink writes CP866 text in any of the text encodings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_stream.h"
#include "common/text_encoding.h"

namespace common {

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
// text in the sink's encoding (as it is, as the UTF-8 of its characters, or in another code
// page, "?" for a character that lacks there).
class TextSink {
 public:
  TextSink(ByteSink& bytes, TextEncoding encoding)
      : bytes_(bytes),
        encoding_(encoding),
        page_(IsOtherCodePage(encoding) ? &CodePageOf(encoding) : nullptr) {}

  void Text(std::string_view cp866) {
    if (encoding_ == TextEncoding::kCp866) {
      bytes_.Write(cp866);
    } else {
      PutConverted(bytes_, page_, cp866);
    }
  }
  void Raw(std::string_view bytes) { bytes_.Write(bytes); }
  ByteSink& Bytes() { return bytes_; }
  // Text as this sink writes it, for a message written elsewhere.
  std::string AsWritten(std::string_view cp866) const;

 private:
  // Text in another code page, or in UTF-8 where there is none; out of line, so that CP866's
  // stays short where it is.
  static void PutConverted(ByteSink& bytes, const CodePage* page, std::string_view cp866);

  ByteSink& bytes_;
  TextEncoding encoding_;
  const CodePage* page_;  // for another code page
};

}  // namespace common
