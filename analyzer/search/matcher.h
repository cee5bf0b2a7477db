// Matching the input side of a rule against a word form.
#pragma once

#include "analyzer/data/rule_book.h"
#include "analyzer/text/word_form.h"

namespace analyzer {

// What the variables of an input pattern stood for in the last successful match.
struct Bindings {
  // Characters 1 to 4 are the slots "1" to "4"; "." means unbound.
  BoundedString<4> slots;
  // The word characters that "*" captured.
  BoundedString<25> star;
};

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
bool BindLoneStar(int star, int m, const FormWord& word, Bindings& bindings);

}  // namespace analyzer
