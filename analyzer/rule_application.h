// Trying one rule on a word form, and building the form it derives.
#pragma once

#include "byte_stream.h"
#include "matcher.h"
#include "rule_book.h"
#include "rule_index.h"

namespace analyzer {

// Returns true and writes the derived form when rule i's input side matches the form. A rule
// with another procedure than "." stops the program when it first matches; an output pattern
// with neither "*" nor "1" is reported on the console each time the rule applies.
bool Apply(const RuleIndex& rules, int i, const WordForm& form, const PackedForm& packed,
           WordForm& derived, Bindings& bindings, common::ByteSink& console);

// The derived word: the output pattern with its first "*" standing for the star, or else with
// its slot digits standing for the slots when it holds a "1". A pattern with neither is taken as
// it stands, and the result is false: such a rule is suspicious.
bool BuildDerivedWord(const Rule& rule, const Bindings& bindings, Word& word);

}  // namespace analyzer
