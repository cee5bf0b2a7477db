/*
 * Decodes characters in full, judges whether bytes read as Russian UTF-8, and measures an
 * unfinished character at the end of a piece. Callers reading in pieces hold that tail back until
 * more bytes arrive, so a character split between reads is still decoded whole.
 */
#include "analyzer/text/utf8_text.h"

#include <algorithm>
#include <cstdint>

#include "analyzer/text/letters.h"
#include "analyzer/text/word_marks.h"
#include "common/cp866_utf8.h"

namespace analyzer {

namespace {

int LengthOfLead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

TextCharacter DecodeTextCharacter(std::string_view bytes) {
  const common::Utf8Character decoded = common::DecodeUtf8(bytes);
  // Taking one byte of a malformed sequence keeps the callers' loops advancing.
  if (decoded.length == 0) return {1, kNoCp866};
  const int cp866 = common::Cp866OfUnicode(decoded.character);
  return {decoded.length, cp866 >= 0 ? cp866 : MarkOfUnicode(decoded.character)};
}

bool IsPlainlyUtf8Russian(std::string_view bytes) {
  // Without this, a sample ending inside a character would be rejected as malformed.
  bytes.remove_suffix(CutCharacterLength(bytes));
  bool russian = false;
  while (!bytes.empty()) {
    if (static_cast<unsigned char>(bytes[0]) >= 0x80) {
      const common::Utf8Character decoded = common::DecodeUtf8(bytes);
      if (decoded.length == 0) return false;
      const int cp866 = common::Cp866OfUnicode(decoded.character);
      russian = russian || (decoded.length == 2 && cp866 >= 0 &&
                            IsCyrillicLetter(static_cast<unsigned char>(cp866)));
      bytes.remove_prefix(static_cast<size_t>(decoded.length));
    } else {
      bytes.remove_prefix(1);
    }
  }
  // Still false for empty or pure ASCII input.
  return russian;
}

size_t CutCharacterLength(std::string_view bytes) {
  const size_t size = bytes.size();
  for (size_t back = std::min<size_t>(3, size); back > 0; --back) {
    const size_t start = size - back;
    const auto lead = static_cast<unsigned char>(bytes[start]);
    // A final D0 needs 2 bytes and has 1, so it is held back; one byte earlier, it fits and is
    // skipped.
    if (lead < 0xC2 || static_cast<size_t>(LengthOfLead(lead)) <= back) continue;
    bool continues = true;
    for (size_t i = start + 1; i < size && continues; ++i) {
      continues = (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
    }
    if (continues) return back;
  }
  return 0;
}

}  // namespace analyzer
