/*
 * Walks a data file's text with PlainTextCharacter, giving up at the first malformed byte and
 * otherwise telling whether a Russian letter was met.
 */
#include "reference/plain_data_encoding.h"

#include "analyzer/text/letters.h"
#include "reference/plain_text_character.h"

namespace reference {

bool PlainShowsUtf8(std::string_view file) {
  if (file.starts_with("\xef\xbb\xbf")) return true;
  std::string_view text = file.substr(0, file.find('\x1a'));
  bool russian = false;
  while (!text.empty()) {
    const analyzer::TextCharacter character = PlainTextCharacter(text);
    // ASCII has length 1 too, so the byte's value tells a malformed byte from it.
    if (character.length == 1 && static_cast<unsigned char>(text[0]) >= 0x80) return false;
    russian = russian || (character.length == 2 && character.cp866 >= 0 &&
                          analyzer::IsCyrillicLetter(static_cast<unsigned char>(character.cp866)));
    text.remove_prefix(static_cast<size_t>(character.length));
  }
  return russian;
}

}  // namespace reference
