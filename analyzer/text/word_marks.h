// Characters that CP866 lacks but that stand inside the words of a text: marks that a word holds
// between two of its letters without them being letters, and combining marks that make the letter
// right before them another, as some systems write й and ё.
#pragma once

#include "analyzer/text/letters.h"

namespace analyzer {

// What a text's character that CP866 lacks stands for in a word (TextCharacter::cp866).
inline constexpr int kNoCp866 = -1;  // nothing: a non-letter like any other
// A stress mark (U+0301, U+0300), a soft hyphen (U+00AD), a zero-width non-joiner or joiner
// (U+200C, U+200D): between two letters of a word it leaves the word whole, and is no letter of it.
inline constexpr int kWordMark = -2;
inline constexpr int kCombiningBreve = -3;      // U+0306: и or И before it is й or Й
inline constexpr int kCombiningDiaeresis = -4;  // U+0308: е or Е before it is ё or Ё

// The mark a character stands for, kNoCp866 for every character that is none.
constexpr int MarkOfUnicode(char32_t character) {
  switch (character) {
    case 0x0300:
    case 0x0301:
    case 0x00AD:
    case 0x200C:
    case 0x200D:
      return kWordMark;
    case 0x0306:
      return kCombiningBreve;
    case 0x0308:
      return kCombiningDiaeresis;
    default:
      return kNoCp866;
  }
}

// True for the marks above, which a word may hold, as the letters around them decide.
constexpr bool MayStandInWord(int cp866) {
  return cp866 < kNoCp866;
}

// The lower-cased letter that a combining mark makes of the lower-cased letter right before it,
// or 0 where it makes none (another mark, or a letter it does not go with).
constexpr char ComposedLetter(char letterBefore, int mark) {
  if (mark == kCombiningBreve && letterBefore == kSmallI) return kSmallShortI;
  if (mark == kCombiningDiaeresis && letterBefore == kSmallYe) return kSmallYo;
  return 0;
}

}  // namespace analyzer
