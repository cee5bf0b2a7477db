/*
 * Tries one rule on a form and, if its input side matches, builds the derived form from the rule's
 * output side. MatchPattern fills the bindings that BuildDerivedWord then puts into the output
 * pattern, so matching has to come first. On a mismatch the derived form is left untouched.
 */
#include "rule_application.h"

#include <string>

#include "stops.h"
#include "text_output.h"

namespace analyzer {

namespace {

[[noreturn]] void StopAtUnknownProcedure(int i, const Procedure& procedure) {
  common::OrderlyStop("apply: neizw. procedura i=" + std::to_string(i) + " /" +
                      std::string(procedure.View()) + "/ !!!");
}

}  // namespace

bool BuildDerivedWord(const Word& outPattern, const Bindings& bindings, Word& word) {
  // "A*B" with the star bound to "xy" gives "AxyB"; digits and further stars in such a pattern are
  // copied as they stand.
  if (const int s = outPattern.Find('*'); s != 0) {
    word.Assign(outPattern.Sub(1, s - 1));
    word.Append(bindings.star.View());
    word.Append(outPattern.Sub(s + 1, outPattern.Length()));
  } else if (outPattern.Find('1') != 0) {
    word.Clear();
    for (int k = 1; k <= outPattern.Length(); ++k) {
      const char q = outPattern.At(k);
      // Slots count from 1, like the digits: "1a1" with "x" in the first slot gives "xax".
      word.Append(IsSlotCharacter(q) ? bindings.slots.At(q - '0') : q);
    }
  } else {
    word = outPattern;
    return false;
  }
  return true;
}

bool Apply(const RuleBook& book, int i, const WordForm& form, WordForm& derived, Bindings& bindings,
           common::ByteSink& console) {
  const Rule& rule = book.rules[i];
  const WordForm inputSide{rule.inPattern, rule.inSignature};
  if (!MatchPattern(inputSide, form, bindings)) return false;
  if (rule.procedure.View() != ".") StopAtUnknownProcedure(i, rule.procedure);

  derived.signature = rule.outSignature;
  // False here does not reject the rule: the word already holds the pattern itself, and Apply
  // still returns true.
  if (!BuildDerivedWord(rule.outPattern, bindings, derived.word)) {
    console.Put('/');
    console.Write(rule.outPattern.View());
    common::PutLine(console, "/ - podozr. prawilo !!!");
  }
  return true;
}

}  // namespace analyzer
