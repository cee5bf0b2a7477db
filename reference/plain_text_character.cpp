/*
 * Decodes one character by finding the row of its lead byte in a table, checking the bytes that
 * follow, and turning the code point into CP866 or a mark. Anything malformed gives length 1, so a
 * caller stepping by the length moves on one byte.
 */
#include "reference/plain_text_character.h"

#include "common/cp866_utf8.h"

namespace reference {

namespace {

// The mark a character CP866 lacks stands for in a word, found by its bytes.
int MarkOf(std::string_view character) {
  struct Mark {
    std::string_view bytes;
    int mark;
  };
  constexpr Mark kMarks[] = {
      {"\xCC\x81", analyzer::kWordMark},           {"\xCC\x80", analyzer::kWordMark},
      {"\xC2\xAD", analyzer::kWordMark},           {"\xE2\x80\x8C", analyzer::kWordMark},
      {"\xE2\x80\x8D", analyzer::kWordMark},       {"\xCC\x86", analyzer::kCombiningBreve},
      {"\xCC\x88", analyzer::kCombiningDiaeresis},
  };
  for (const Mark& mark : kMarks) {
    if (character == mark.bytes) return mark.mark;
  }
  return analyzer::kNoCp866;
}

}  // namespace

analyzer::TextCharacter PlainTextCharacter(std::string_view bytes) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return {1, static_cast<int>(lead)};
  struct Form {
    unsigned leadLow, leadHigh, secondLow, secondHigh;
    int length;
  };
  constexpr Form kForms[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  for (const Form& form : kForms) {
    if (lead < form.leadLow || lead > form.leadHigh) continue;
    if (bytes.size() < static_cast<size_t>(form.length)) return {1, analyzer::kNoCp866};
    // The second byte has a range of its own in each row: E0 9F would be an overlong form, ED A0 a
    // surrogate, F4 90 past U+10FFFF.
    if (byte(1) < form.secondLow || byte(1) > form.secondHigh) return {1, analyzer::kNoCp866};
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
    // goes 0x2, 0x82, 0x20AC.
    char32_t character = lead & (0xFF >> (form.length + 1));
    for (int i = 1; i < form.length; ++i) {
      if (i > 1 && (byte(i) < 0x80 || byte(i) > 0xBF)) return {1, analyzer::kNoCp866};
      character = character << 6 | (byte(i) & 0x3F);
    }
    const int cp866 = common::Cp866OfUnicode(character);
    return {form.length, cp866 >= 0 ? cp866 : MarkOf(bytes.substr(0, form.length))};
  }
  // Leads 0x80 to 0xC1 and from 0xF5 on are in no row.
  return {1, analyzer::kNoCp866};
}

}  // namespace reference
