// A decoder of the characters of a UTF-8 text written from the table of well-formed UTF-8 byte
// sequences, one form at a time, and the bytes of the marks a word may hold: the reference that
// the analyzer's fast decoding is proven against.
#pragma once

#include <string_view>

#include "analyzer/text/utf8_text.h"

namespace reference {

// The character at the start of bytes (not empty), as NextTextCharacter gives it.
analyzer::TextCharacter PlainTextCharacter(std::string_view bytes);

}  // namespace reference
