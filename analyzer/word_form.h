// The strings of the analyzer and the word form that the search passes around.
#pragma once

#include <string_view>

#include "bounded_string.h"

namespace analyzer {

using common::BoundedString;

using TextWord = BoundedString<255>;  // a word of the text, all its letters
using Word = BoundedString<25>;       // a word as the dictionary and the rules hold it
using Note = BoundedString<25>;
using Signature = BoundedString<12>;  // ten feature positions; "." marks a free one

inline constexpr std::string_view kTextSignature = "x.........";

struct WordForm {
  Word word;
  Signature signature;
};

// The form in which a word of the text enters the search: its first 25 letters.
inline WordForm TextForm(std::string_view letters) {
  return {Word(letters.substr(0, Word::kCapacity)), Signature(kTextSignature)};
}

}  // namespace analyzer
