/*
 * Runs the search by the index tables and handles what it meets at each form: a hit is traced and
 * recorded, and a cycle or the depth limit stops the descent. Derive raises searchDepth_ before it
 * calls Hit and MayDescend, so both read it as the current form's depth, counted from 1.
 */
#include "analyzer/search/derivation.h"

namespace analyzer {

namespace {

bool SameForm(const WordForm& a, const WordForm& b) {
  return a.word == b.word && a.signature == b.signature;
}

}  // namespace

void IndexedRun(Derivation& search, const WordForm& form, ReachedEntries& reached) {
  search.Run(search.Tables(), form, reached);
}

Derivation::Derivation(const SearchTables& tables, bool debugMode, int64_t maxForms,
                       common::TextSink& outfile, common::TextSink& console)
    : tables_(tables),
      debugMode_(debugMode),
      maxForms_(maxForms),
      formsLeft_(maxForms),
      outfile_(outfile),
      console_(console) {}

void Derivation::Hit(int entry, const WordForm& form, int ruleNumber) {
  const Note& note = tables_.lexicon.entries[entry].note;
  const bool first = seen_.Add(entry);
  if (listener_ != nullptr) {
    listener_->Met(searchDepth_, ruleNumber, form, entry, first ? kNewHitMark : kRepeatHitMark);
  }
  if (first) {
    WriteTraceLine(outfile_, searchDepth_, kNewHitMark, form, ruleNumber, &note);
    // The rules from the first form's on: the first form is made by none.
    reached_->Add(entry, {rulePath_ + 1, static_cast<size_t>(searchDepth_ - 1)});
  } else if (debugMode_) {
    WriteTraceLine(outfile_, searchDepth_, kRepeatHitMark, form, ruleNumber, &note);
  }
}

bool Derivation::MayDescend(const WordForm& form, int ruleNumber) {
  // The current form's level is left out, since Derive stores it in path_ only after this returns
  // true.
  for (int level = 0; level < searchDepth_ - 1; ++level) {
    if (SameForm(path_[level], form)) {
      WriteCycleWarning(console_, form, ruleNumber);
      return false;
    }
  }
  // path_, rulePath_ and derived_ have kMaxSearchDepth places, and a deeper form would write past
  // them.
  if (searchDepth_ == kMaxSearchDepth) {
    WriteDepthWarning(console_, form, ruleNumber);
    return false;
  }
  return true;
}

}  // namespace analyzer
