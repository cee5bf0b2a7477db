// The plain search, as the analyzer's description gives it: every form looked up by halving the
// sorted lexicon, every rule of the book tried through the matcher, and no run kept. The fast
// paths of the analyzer's own search are proven against it.
#pragma once

#include "analyzer/data/lexicon.h"
#include "analyzer/job/job.h"
#include "analyzer/search/derivation.h"
#include "analyzer/search/rule_index.h"
#include "analyzer/search/search_setup.h"
#include "analyzer/text/word_form.h"

namespace reference {

// The entry with the form's word and class letter in the lowest slot, or 0: the halving lookup
// of the sorted lexicon.
int FindEntry(const analyzer::Lexicon& lexicon, const analyzer::WordForm& form);

// The ways of the plain search, for Derivation::Run.
class PlainWays {
 public:
  explicit PlainWays(const analyzer::SearchTables& tables) : tables_(tables) {}

  int Find(const analyzer::WordForm& form, const analyzer::PackedForm&) const {
    return FindEntry(tables_.lexicon, form);
  }
  // Every rule of the book, in book order.
  struct EveryRule {
    int count;
    template <typename Each>
    void ForEach(Each each) const {
      for (int k = 1; k <= count; ++k) each(k);
    }
  };
  EveryRule CandidatesFor(const analyzer::WordForm&) const { return {tables_.book.Count()}; }
  bool Matches(int k, const analyzer::WordForm& form, const analyzer::PackedForm&,
               analyzer::Bindings& bindings) const;

 private:
  const analyzer::SearchTables& tables_;
};
static_assert(analyzer::SearchWays<PlainWays>);

void PlainRun(analyzer::Derivation& search, const analyzer::WordForm& form,
              analyzer::ReachedEntries& reached);

// An analysis by the plain search.
analyzer::JobTuning PlainSearch();

// Whether rule k is among the candidates the rule index gives a form: each of their lists searched
// by halving, for the proof that the index passes over no rule that matches.
bool IsCandidate(const analyzer::RuleIndex::Candidates& candidates, int k);

}  // namespace reference
