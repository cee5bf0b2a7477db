// The words of a UTF-8 text cut plainly, as the analyzer's description gives them: every
// character decoded first, then each one's part decided from the characters on either side of
// it. The reference that the scanner's one pass over the bytes is proven against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

struct PlainWord {
  int64_t offset = 0;   // the byte offset of its first letter
  std::string text;     // the bytes from its first letter to its last, marks among them
  std::string letters;  // every letter of it, CP866 and lower-cased

  bool operator==(const PlainWord&) const = default;
};

struct PlainText {
  std::vector<PlainWord> words;
  // The text with each word in place of its header line: its first 255 letters in UTF-8 and the
  // line's dashes.
  std::string outfile;
  int64_t characters = 0;  // a byte outside a character counts as one
};

PlainText PlainWords(std::string_view utf8);

}  // namespace reference
