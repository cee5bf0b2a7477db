/*
 * Gives the job a search without shortcuts: PlainSearch puts PlainRun into a JobTuning, PlainRun
 * drives a Derivation with PlainWays, and those look words up with FindEntry and try rules with
 * MatchPattern.
 */
#include "reference/plain_search.h"

#include <algorithm>

#include "common/bounded_string.h"

namespace reference {

int FindEntry(const analyzer::Lexicon& lexicon, const analyzer::WordForm& form) {
  if (lexicon.Count() == 0) return 0;
  // Halving to the first slot whose word is not smaller than the form's word.
  int lo = 0;
  // Slots count from 1, and the last is not compared in the halving. With 3 slots and every word
  // smaller, mid is 1, then 2, and hi stays 3; the loop below therefore tests the word itself.
  int hi = lexicon.Count();
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (Compare(lexicon.InSlot(mid).word, form.word) >= 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const char classLetter = form.signature.At(1);
  for (int slot = hi; slot <= lexicon.Count() && lexicon.InSlot(slot).word == form.word; ++slot) {
    if (lexicon.InSlot(slot).classLetter == classLetter) return lexicon.bySlot[slot];
  }
  return 0;
}

bool PlainWays::Matches(int k, const analyzer::WordForm& form, const analyzer::PackedForm&,
                        analyzer::Bindings& bindings) const {
  const analyzer::Rule& rule = tables_.book.rules[k];
  return analyzer::MatchPattern({rule.inPattern, rule.inSignature}, form, bindings);
}

void PlainRun(analyzer::Derivation& search, const analyzer::WordForm& form,
              analyzer::ReachedEntries& reached) {
  search.Run(PlainWays(search.Tables()), form, reached);
}

analyzer::JobTuning PlainSearch() {
  return {.run = PlainRun, .keptRunBytes = 0};
}

bool IsCandidate(const analyzer::RuleIndex::Candidates& candidates, int k) {
  // The halving needs each list in ascending order of rule numbers.
  return std::any_of(candidates.lists, candidates.lists + candidates.count,
                     [k](const analyzer::RuleIndex::Candidates::List& list) {
                       return std::binary_search(list.next, list.end, k);
                     });
}

}  // namespace reference
