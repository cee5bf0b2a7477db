// The derivation search: a form is looked up, traced, and every rule is tried on it, descending
// depth first into every form a rule derives.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "byte_stream.h"
#include "cp866_utf8.h"
#include "entry_index.h"
#include "lexicon.h"
#include "matcher.h"
#include "rule_book.h"
#include "rule_index.h"
#include "run_cache.h"
#include "word_analysis.h"

namespace analyzer {

// A form at this depth is traced, but its rules are not tried.
inline constexpr int kMaxSearchDepth = 100;

// How the search does its work; the bytes it writes are the same either way.
struct SearchOptions {
  // Off: every form is looked up by halving, every rule goes through the matcher and no run is
  // kept; the plain search that the fast paths are proven against.
  bool fastPaths = true;
  // For tests and fuzzing: the analysis stops with kStepBudgetMessage once this many forms were
  // searched; negative: no budget. While a budget is set no run is kept, so that both ways of
  // searching spend it alike.
  int64_t stepBudget = -1;
};

// The stop of a search whose step budget is spent.
inline constexpr std::string_view kStepBudgetMessage = "derive: step budget spent";

// What every search of an analysis reads and none changes: the lexicon, the rules and their
// indexes, made once.
struct SearchTables {
  SearchTables(const Lexicon& lexicon, const RuleBook& book);

  const Lexicon& lexicon;
  const RuleBook& book;
  EntryIndex entries;
  RuleIndex rules;
};

// Where a search counts the entries its runs reach, one count a reach; the consumer owns it.
class HitCounter {
 public:
  virtual void Count(int entry) = 0;

 protected:
  ~HitCounter() = default;
};

// The entries the current run has hit: a small table that stamps each entry with its run, so
// that a new run starts empty at no cost, and that grows for a run that hits many.
class SeenEntries {
 public:
  SeenEntries() : slots_(64) {}
  void NewRun();
  // Adds the entry to the run's; false when the run had it already.
  bool Add(int entry);

 private:
  struct Slot {
    int32_t entry;
    uint32_t run;
  };
  void Grow();

  std::vector<Slot> slots_;
  uint32_t run_ = 0;
  size_t count_ = 0;
};

class Derivation final : public WordSearch {
 public:
  // The trace goes to outfile and the warnings to the console as CP866 text, or as UTF-8. With
  // the fast paths and no step budget, up to cacheSlots runs are kept.
  Derivation(const SearchTables& tables, HitCounter& hits, const SearchOptions& options,
             bool debugMode, bool utf8, size_t cacheSlots, common::ByteSink& outfile,
             common::ByteSink& console);

  // One run: the depth starts again at 0 and no entry counts as seen. A run from a form that the
  // cache holds is given again from there.
  void Run(const WordForm& form) override;

  // Once the flag is set, the search gives up at the next form it reaches by throwing Abandoned:
  // for a search whose work is no longer wanted, as one of several after the run has stopped.
  void AbandonWhen(const std::atomic<bool>& flag) { abandoned_ = &flag; }
  struct Abandoned {};

 private:
  void Search(const WordForm& form);
  void Replay(const RunRecord& record);
  void Derive(const WordForm& form, int ruleNumber);
  int Lookup(const WordForm& form, const PackedForm& packed) const;
  bool Matches(int k, const WordForm& form, const PackedForm& packed);
  void TraceLine(std::string_view mark, const WordForm& form, int ruleNumber, const Note* note);
  // Whether the rules of a form are tried; warns on the console when they are not.
  bool MayDescend(const WordForm& form, int ruleNumber);
  void Warn(std::string_view reason, const WordForm& form, int ruleNumber);

  const SearchTables& tables_;
  HitCounter& hits_;
  const bool debugMode_;
  const bool fastPaths_;
  const bool keepsRuns_;
  int64_t stepsLeft_;  // negative: no budget
  const std::atomic<bool>* abandoned_ = nullptr;
  std::unique_ptr<RunCache> cache_;
  common::ByteSink& outfile_;
  common::ByteSink& console_;
  // A run writes through these, so that what it wrote can be kept as it was written.
  RunCapture runOutfile_;
  RunCapture runConsole_;
  common::TextSink trace_;
  common::TextSink warnings_;

  int searchDepth_ = 0;
  // The entries the current run has hit so far.
  int runHitCount_ = 0;
  int32_t runHits_[RunRecord::kHits];
  SeenEntries seen_;
  // The forms from the one that began the run down to the current one.
  WordForm path_[kMaxSearchDepth];
  WordForm derived_[kMaxSearchDepth];
  Bindings bindings_;
};

}  // namespace analyzer
