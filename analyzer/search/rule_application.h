// Applying a rule whose input side matched a word form: the form it derives.
#pragma once

#include "analyzer/data/rule_book.h"
#include "analyzer/search/matcher.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// Rule i has matched a form and left the bindings: writes the derived form. A rule with another
// procedure than "." stops the program here, when it first matches; an output pattern with
// neither "*" nor "1" is reported on the console each time the rule applies.
void Apply(const Rule& rule, int i, const Bindings& bindings, WordForm& derived,
           common::TextSink& console);

// The derived word: the output pattern with its first "*" standing for the star, or else with
// its slot digits standing for the slots when it holds a "1". A pattern with neither is taken as
// it stands, and the result is false: such a rule is suspicious.
bool BuildDerivedWord(const Rule& rule, const Bindings& bindings, FormWord& word);

}  // namespace analyzer
