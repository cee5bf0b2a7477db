// The strings of the analyzer and the word form that the search passes around.
#pragma once

#include <string_view>

#include "common/bounded_string.h"

namespace analyzer {

using common::BoundedString;

using TextWord = BoundedString<255>;  // a word of the text, all its letters
using FormWord = BoundedString<25>;   // a word as the dictionary and the rules hold it
using Note = BoundedString<25>;
using Signature = BoundedString<12>;  // ten feature positions; "." marks a free one

inline constexpr std::string_view kTextSignature = "x.........";

inline constexpr int kSignaturePositions = 10;

// The character at a signature position; a position past the end reads as ".".
inline char SignatureAt(const Signature& signature, int position) {
  return position <= signature.Length() ? signature.At(position) : '.';
}

struct WordForm {
  FormWord word;
  Signature signature;
};

// The form in which a word of the text enters the search: its first 25 letters.
inline WordForm TextForm(std::string_view letters) {
  return {FormWord(letters.substr(0, FormWord::kCapacity)), Signature(kTextSignature)};
}

}  // namespace analyzer
