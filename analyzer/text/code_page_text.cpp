/*
 * Makes the tables that turn a byte of text into its lower-cased CP866 letter in one lookup.
 * CP866's own table is computed at compile time, and those of the other code pages are derived
 * from it.
 */
#include "analyzer/text/code_page_text.h"

#include "analyzer/text/letters.h"

namespace analyzer {

namespace {

constexpr LetterTable kCp866Letters = [] {
  LetterTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    if (IsCyrillicLetter(static_cast<unsigned char>(byte))) {
      table[byte] = ToLowerCyrillic(static_cast<unsigned char>(byte));
    }
  }
  return table;
}();

LetterTable LettersOfCodePage(const common::CodePage& page) {
  LetterTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    // A negative value means CP866 lacks the character, so the entry stays 0 as for a non-letter.
    if (page.cp866[byte] >= 0) table[byte] = kCp866Letters[page.cp866[byte]];
  }
  return table;
}

}  // namespace

const LetterTable& LettersOf(common::TextEncoding encoding) {
  using common::TextEncoding;
  // Made at the first call, before any text is read.
  static const LetterTable kOthers[] = {
      LettersOfCodePage(common::CodePageOf(TextEncoding::kCp1251)),
      LettersOfCodePage(common::CodePageOf(TextEncoding::kKoi8R)),
      LettersOfCodePage(common::CodePageOf(TextEncoding::kIso88595))};
  if (!common::IsOtherCodePage(encoding)) return kCp866Letters;
  // The index counts from kCp1251, so kOthers must keep the order of the enumerators.
  return kOthers[static_cast<size_t>(encoding) - static_cast<size_t>(TextEncoding::kCp1251)];
}

}  // namespace analyzer
