/*
 * Turns a matched rule and its bindings into the derived form: Apply rejects an unknown procedure,
 * copies the output signature and has BuildDerivedWord fill in the word, whose false result adds a
 * console warning but leaves the derived form in place.
 */
#include "analyzer/search/rule_application.h"

#include <string>

#include "common/stops.h"
#include "common/text_output.h"

namespace analyzer {

namespace {

// The stop's message goes to the console, and so is written as the console's text.
[[noreturn]] void StopAtUnknownProcedure(int i, const Procedure& procedure,
                                         const common::TextSink& console) {
  common::OrderlyStop("apply: neizw. procedura i=" + std::to_string(i) + " /" +
                          console.AsWritten(procedure.View()) + "/ !!!",
                      "rule " + std::to_string(i) +
                          " of the rule book names a procedure other than \".\", the only one "
                          "there is; write \".\" "
                          "as its fifth field");
}

}  // namespace

bool BuildDerivedWord(const Rule& rule, const Bindings& bindings, FormWord& word) {
  const FormWord& pattern = rule.outPattern;
  // The star branch wins over slots, so digits beside a star are copied literally: "a*1" with star
  // "xy" gives "axy1".
  if (const int s = rule.outStar; s != 0) {
    word.Assign(pattern.Sub(1, s - 1));
    word.Append(bindings.star.View());
    // The length asked for exceeds what is left after the star, so this relies on Sub stopping at
    // the pattern's end.
    word.Append(pattern.Sub(s + 1, pattern.Length()));
  } else if (rule.outUsesSlots) {
    word.Clear();
    for (int k = 1; k <= pattern.Length(); ++k) {
      const char q = pattern.At(k);
      // A slot the input side never bound still holds ".", which lands in the word: "1a2" with
      // slots "x..." gives "xa.".
      word.Append(IsSlotCharacter(q) ? bindings.slots.At(q - '0') : q);
    }
  } else {
    word = pattern;
    return false;
  }
  return true;
}

void Apply(const Rule& rule, int i, const Bindings& bindings, WordForm& derived,
           common::TextSink& console) {
  if (!rule.knownProcedure) StopAtUnknownProcedure(i, rule.procedure, console);

  derived.signature = rule.outSignature;
  if (!BuildDerivedWord(rule, bindings, derived.word)) {
    console.Raw("/");
    console.Text(rule.outPattern.View());
    common::PutLine(console.Bytes(), "/ - podozr. prawilo !!!");
  }
}

}  // namespace analyzer
