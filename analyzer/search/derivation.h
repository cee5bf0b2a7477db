// The derivation search: a form is looked up and traced, and every rule is tried on it,
// descending depth first into every form a rule derives. How a form's entry is found and which
// rules may match it are the ways a run is given: the indexes of the search tables, or the plain
// lookups a test proves them against. Whichever they are, a run writes the same lines and
// reaches the same entries.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>

#include "analyzer/search/matcher.h"
#include "analyzer/search/packed_form.h"
#include "analyzer/search/rule_application.h"
#include "analyzer/search/search_setup.h"
#include "analyzer/search/seen_entries.h"
#include "analyzer/search/trace.h"
#include "analyzer/search/word_result.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// The ways a run is given: Find(form, packed), the entry with the form's word and class letter in
// the lowest slot, or 0; CandidatesFor(form), rules among which is every rule that matches the
// form, whose ForEach(each) calls each(k) with their numbers in book order; and
// Matches(k, form, packed, bindings), whether rule k's input side matches the form, with the
// bindings of MatchPattern when it does.
template <typename Ways>
concept SearchWays = requires(const Ways& ways, const WordForm& form, const PackedForm& packed,
                              int k, Bindings& bindings, void (*each)(int)) {
  { ways.Find(form, packed) } -> std::convertible_to<int>;
  ways.CandidatesFor(form).ForEach(each);
  { ways.Matches(k, form, packed, bindings) } -> std::convertible_to<bool>;
};
static_assert(SearchWays<SearchTables>, "the product's search finds by the search tables");

class Derivation {
 public:
  // Trace lines go to outfile, warnings to the console; a word's runs search at most maxForms
  // forms (from 1) together.
  Derivation(const SearchTables& tables, bool debugMode, int64_t maxForms,
             common::TextSink& outfile, common::TextSink& console);

  const SearchTables& Tables() const { return tables_; }

  // One run from a form, by the ways given: the depth starts again at 0 and no entry counts as
  // seen. Each entry the run hits for the first time is added to `reached`, with the rules that
  // led to it.
  template <SearchWays Ways>
  void Run(const Ways& ways, const WordForm& form, ReachedEntries& reached) {
    searchDepth_ = 0;
    seen_.NewRun();
    reached_ = &reached;
    Derive(ways, form, 0);
  }

  // A new word: its runs may search maxForms forms in all. When one more form is due once they
  // are spent, the run ends at once by throwing BoundReached.
  void BeginWord() { formsLeft_ = maxForms_; }
  int64_t MaxForms() const { return maxForms_; }
  int64_t FormsLeft() const { return formsLeft_; }
  // A run given again in place of a search takes its forms from the word's, as the search would.
  void Spend(int64_t forms) { formsLeft_ -= forms; }
  struct BoundReached {};

  // Every form met from now on is told to the listener too.
  void ListenWith(TraceListener& listener) { listener_ = &listener; }

  // Once the flag is set, the search gives up at the next form it reaches by throwing Abandoned:
  // for a search whose work is no longer wanted, as one of several after the run has stopped.
  void AbandonWhen(const std::atomic<bool>& flag) { abandoned_ = &flag; }
  struct Abandoned {};

 private:
  template <SearchWays Ways>
  void Derive(const Ways& ways, const WordForm& form, int ruleNumber);
  // Gives up, or ends the word's search at its bound, before the next form; else counts it.
  void Step() {
    if (abandoned_ != nullptr && abandoned_->load(std::memory_order_relaxed)) throw Abandoned();
    if (formsLeft_ == 0) throw BoundReached();
    --formsLeft_;
  }
  void Hit(int entry, const WordForm& form, int ruleNumber);
  // Whether the rules of a form are tried; warns on the console when they are not.
  bool MayDescend(const WordForm& form, int ruleNumber);

  const SearchTables& tables_;
  const bool debugMode_;
  const int64_t maxForms_;
  int64_t formsLeft_;
  const std::atomic<bool>* abandoned_ = nullptr;
  TraceListener* listener_ = nullptr;
  common::TextSink& outfile_;
  common::TextSink& console_;

  int searchDepth_ = 0;
  SeenEntries seen_;
  ReachedEntries* reached_ = nullptr;
  // From the form that began the run down to the current one: each form, the rule that derived
  // it, and the place for the forms it derives.
  WordForm path_[kMaxSearchDepth];
  int32_t rulePath_[kMaxSearchDepth];
  WordForm derived_[kMaxSearchDepth];
  Bindings bindings_;
};

template <SearchWays Ways>
void Derivation::Derive(const Ways& ways, const WordForm& form, int ruleNumber) {
  Step();
  ++searchDepth_;
  rulePath_[searchDepth_ - 1] = ruleNumber;
  const PackedForm packed = PackForm(form);
  if (const int entry = ways.Find(form, packed); entry != 0) {
    Hit(entry, form, ruleNumber);
  } else {
    if (debugMode_) WriteTraceLine(outfile_, searchDepth_, kMissMark, form, ruleNumber, nullptr);
    if (listener_ != nullptr) listener_->Met(searchDepth_, ruleNumber, form, 0, kMissMark);
  }

  if (MayDescend(form, ruleNumber)) {
    path_[searchDepth_ - 1] = form;
    WordForm& derived = derived_[searchDepth_ - 1];
    ways.CandidatesFor(form).ForEach([&](int k) {
      if (!ways.Matches(k, form, packed, bindings_)) return;
      Apply(tables_.book.rules[k], k, bindings_, derived, console_);
      Derive(ways, derived, k);
    });
  }
  --searchDepth_;
}

}  // namespace analyzer
