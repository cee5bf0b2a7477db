/*
 * Searches from one form, or writes a kept run of it again with the same hit counts. Run picks
 * Replay or Search; Search clears the run's state and starts Derive, which looks a form up, then
 * matches, applies and recurses. Each level has its own place in path_ and derived_, at
 * searchDepth_ - 1, while bindings_ and seen_ serve all levels. Output gathers in the two
 * captures, and Search offers it to the cache before releasing them.
 */
#include "derivation.h"

#include <algorithm>

#include "rule_application.h"
#include "stops.h"
#include "text_output.h"

namespace analyzer {

namespace {

// The marks are six bytes each, so the rule numbers of forms at one depth begin in the same
// column.
constexpr std::string_view kNewHitMark = "-+++- ";
constexpr std::string_view kRepeatHitMark = "-***- ";
constexpr std::string_view kMissMark = "----- ";

// The rule number in three columns, blanks in front; a wider one is written whole.
char* PutRuleNumber(char* at, int number) {
  char digits[12];
  char* start = std::end(digits);
  // Digits are made from the last to the first; testing after the step gives 0 its one digit. So 7
  // takes two blanks in front and 1234 none.
  do *--start = static_cast<char>('0' + number % 10);
  while ((number /= 10) != 0);
  at = std::fill_n(at, std::max<std::ptrdiff_t>(0, 3 - (std::end(digits) - start)), ' ');
  return std::copy(start, std::end(digits), at);
}

bool SameForm(const WordForm& a, const WordForm& b) {
  return a.word == b.word && a.signature == b.signature;
}

}  // namespace

SearchTables::SearchTables(const Lexicon& loadedLexicon, const RuleBook& loadedBook)
    : lexicon(loadedLexicon), book(loadedBook) {
  entries.Build(lexicon);
  rules.Build(book);
}

// Must come before the first Add: run_ begins at 0, the stamp of untouched slots, which would then
// all look taken.
void SeenEntries::NewRun() {
  // The stamps go round after four thousand million runs: then the table is emptied for real.
  if (++run_ == 0) {
    std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
    run_ = 1;
  }
  count_ = 0;
}

bool SeenEntries::Add(int entry) {
  // At most half the slots are taken, so a probe always meets a free one and ends. With 64 slots,
  // 32 entries fit and the next Add doubles the table.
  if (2 * (count_ + 1) > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(entry) * 0x9E3779B1u & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.run != run_) {
      slot = {entry, run_};
      ++count_;
      return true;
    }
    if (slot.entry == entry) return false;
  }
}

// Adds back the current run's entries alone; they fill at most a quarter of the doubled table, so
// Add does not call Grow again from here.
void SeenEntries::Grow() {
  std::vector<Slot> old(2 * slots_.size(), Slot{0, 0});
  old.swap(slots_);
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.run == run_) Add(slot.entry);
  }
}

Derivation::Derivation(const SearchTables& tables, HitCounter& hits, const SearchOptions& options,
                       bool debugMode, bool utf8, size_t cacheSlots, common::ByteSink& outfile,
                       common::ByteSink& console)
    : tables_(tables),
      hits_(hits),
      debugMode_(debugMode),
      fastPaths_(options.fastPaths),
      keepsRuns_(options.fastPaths && options.stepBudget < 0),
      stepsLeft_(options.stepBudget),
      outfile_(outfile),
      console_(console),
      runOutfile_(outfile),
      runConsole_(console),
      trace_(runOutfile_, utf8),
      warnings_(runConsole_, utf8) {
  if (keepsRuns_) cache_ = std::make_unique<RunCache>(cacheSlots);
}

void Derivation::Run(const WordForm& form) {
  if (const RunRecord* record = keepsRuns_ ? cache_->Find(form) : nullptr; record != nullptr) {
    Replay(*record);
  } else {
    Search(form);
  }
}

void Derivation::Search(const WordForm& form) {
  // An exception thrown inside Derive skips its decrement, so the last run may have left another
  // depth.
  searchDepth_ = 0;
  seen_.NewRun();
  runHitCount_ = 0;
  runOutfile_.Begin();
  runConsole_.Begin();
  try {
    Derive(form, 0);
  } catch (...) {
    // A stop inside the run leaves everything it wrote in place.
    runOutfile_.Release();
    runConsole_.Release();
    throw;
  }
  if (keepsRuns_ && runOutfile_.Holds() && runConsole_.Holds()) {
    // runHitCount_ can exceed what runHits_ stores; Keep is given the full count.
    cache_->Keep(form, runOutfile_.Held(), runConsole_.Held(), runHits_, runHitCount_);
  }
  runOutfile_.Release();
  runConsole_.Release();
}

void Derivation::Replay(const RunRecord& record) {
  outfile_.Write({record.outfile, record.outfileLength});
  console_.Write({record.console, record.consoleLength});
  for (int h = 0; h < record.hitCount; ++h) hits_.Count(record.hits[h]);
}

int Derivation::Lookup(const WordForm& form, const PackedForm& packed) const {
  return fastPaths_ ? tables_.entries.Find(tables_.lexicon, form, packed)
                    : FindEntry(tables_.lexicon, form);
}

bool Derivation::Matches(int k, const WordForm& form, const PackedForm& packed) {
  if (fastPaths_) return tables_.rules.Matches(k, form, packed, bindings_);
  const Rule& rule = tables_.book.rules[k];
  return MatchPattern({rule.inPattern, rule.inSignature}, form, bindings_);
}

void Derivation::Derive(const WordForm& form, int ruleNumber) {
  if (abandoned_ != nullptr && abandoned_->load(std::memory_order_relaxed)) throw Abandoned();
  // A budget of 2 lets two forms through and stops at the third; a negative one is not lowered and
  // so never gets to 0.
  if (stepsLeft_ == 0) common::OrderlyStop(kStepBudgetMessage);
  if (stepsLeft_ > 0) --stepsLeft_;
  ++searchDepth_;
  const PackedForm packed = PackForm(form);
  if (const int entry = Lookup(form, packed); entry != 0) {
    // A repeated entry is not counted again, but the rules are still tried on its form below.
    if (seen_.Add(entry)) {
      TraceLine(kNewHitMark, form, ruleNumber, &tables_.lexicon.entries[entry].note);
      hits_.Count(entry);
      if (runHitCount_ < RunRecord::kHits) runHits_[runHitCount_] = entry;
      ++runHitCount_;
    } else if (debugMode_) {
      TraceLine(kRepeatHitMark, form, ruleNumber, &tables_.lexicon.entries[entry].note);
    }
  } else if (debugMode_) {
    TraceLine(kMissMark, form, ruleNumber, nullptr);
  }

  if (MayDescend(form, ruleNumber)) {
    path_[searchDepth_ - 1] = form;
    const RuleIndex::Candidates candidates =
        fastPaths_ ? tables_.rules.CandidatesFor(form) : tables_.rules.All();
    // Each level writes the forms it derives into a place of its own.
    WordForm& derived = derived_[searchDepth_ - 1];
    candidates.ForEach([&](int k) {
      if (!Matches(k, form, packed)) return;
      // Apply must use bindings_ before Derive, whose own matches overwrite them. The next rule
      // reuses `derived` once the descent from it is over.
      Apply(tables_.book.rules[k], k, bindings_, derived, warnings_);
      Derive(derived, k);
    });
  }
  --searchDepth_;
}

bool Derivation::MayDescend(const WordForm& form, int ruleNumber) {
  // The form is compared with those above it on the path, so it may still turn up again on another
  // branch.
  for (int level = 0; level < searchDepth_ - 1; ++level) {
    if (SameForm(path_[level], form)) {
      Warn("derive: tsikl, prawilo i=", form, ruleNumber);
      return false;
    }
  }
  // Depth 99 is the last to descend, so path_ and derived_ are used up to index 98.
  if (searchDepth_ == kMaxSearchDepth) {
    Warn("derive: glubina 100, prawilo i=", form, ruleNumber);
    return false;
  }
  return true;
}

void Derivation::Warn(std::string_view reason, const WordForm& form, int ruleNumber) {
  warnings_.Raw(reason);
  common::PutInt(runConsole_, ruleNumber);
  warnings_.Raw(" /");
  warnings_.Text(form.word.View());
  warnings_.Raw("/");
  warnings_.Text(form.signature.View());
  common::PutLine(runConsole_, "/ !!!");
}

// The 128 bytes beyond the indent must hold the mark, number, word, signature, note and blanks;
// longer forms or notes need a longer line.
void Derivation::TraceLine(std::string_view mark, const WordForm& form, int ruleNumber,
                           const Note* note) {
  // The line is put together first and written in one piece.
  char line[kMaxSearchDepth + 128];
  char* at = std::fill_n(line, searchDepth_, ' ');
  const auto put = [&](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
  put(mark);
  at = PutRuleNumber(at, ruleNumber);
  *at++ = ' ';
  put(form.word.View());
  *at++ = ' ';
  put(form.signature.View());
  if (note != nullptr) {
    *at++ = ' ';
    put(note->View());
  }
  trace_.Text({line, static_cast<size_t>(at - line)});
  common::PutLineEnd(runOutfile_);
}

}  // namespace analyzer
