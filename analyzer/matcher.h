// Matching the input side of a rule against a word form.
#pragma once

#include "word_form.h"

namespace analyzer {

// What the variables of an input pattern stood for in the last successful match.
struct Bindings {
  // Characters 1 to 4 are the slots "1" to "4"; "." means unbound.
  BoundedString<4> slots;
  // The word characters that "*" captured.
  BoundedString<25> star;
};

inline constexpr int kSignaturePositions = 10;

// "1" to "4" stand for the slots of the same number.
inline bool IsSlotCharacter(char byte) {
  return byte >= '1' && byte <= '4';
}

// The character at a signature position; a position past the end reads as ".".
inline char SignatureAt(const Signature& signature, int position) {
  return position <= signature.Length() ? signature.At(position) : '.';
}

// True if every position of the signature pattern is "." or the form's character there.
bool SignatureFits(const Signature& pattern, const Signature& signature);

// The input side has the rule's pattern as its word and its signature pattern as its signature.
// A form that fails the signature test leaves the bindings as they were; every other call sets
// them afresh, and they mean something only when the form matched.
bool MatchPattern(const WordForm& inputSide, const WordForm& form, Bindings& bindings);

// The outcome of MatchPattern for an input pattern of length m without slots whose only "*"
// stands at `star`, when the form is known to fit its signature and its literals (each at its
// place from the start before the star and from the end after it) and to hold at least m - 1
// characters: what is left is the star itself.
bool BindLoneStar(int star, int m, const Word& word, Bindings& bindings);

}  // namespace analyzer
