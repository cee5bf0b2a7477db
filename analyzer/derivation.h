// The derivation search: a form is looked up, traced, and every rule is tried on it, descending
// depth first into every form a rule derives.
#pragma once

#include <cstdint>

#include "byte_stream.h"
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

// The stop of a search whose step limit is spent.
inline constexpr std::string_view kStepLimitMessage = "derive: step limit";

class Derivation final : public WordSearch {
 public:
  Derivation(Lexicon& lexicon, const EntryIndex& entries, const RuleIndex& rules, RunCache& cache,
             bool debugMode, common::ByteSink& outfile, common::ByteSink& console);

  // One run: the depth starts again at 0 and no entry counts as seen. A run from a form that the
  // cache holds is given again from there.
  void Run(const WordForm& form) override;

  // For fuzzing and tests only: the whole analysis stops once this many forms were searched.
  void LimitSteps(int64_t steps) { stepsLeft_ = steps; }

 private:
  void Search(const WordForm& form);
  void Replay(const RunRecord& record);
  void Derive(const WordForm& form, int ruleNumber);
  void TraceLine(std::string_view mark, const WordForm& form, int ruleNumber, const Note* note);
  // Whether the rules of a form are tried; warns on the console when they are not.
  bool MayDescend(const WordForm& form, int ruleNumber);
  void Warn(std::string_view reason, const WordForm& form, int ruleNumber);
  bool SeenInRun(int entry) const { return seenInRun_[entry] == run_; }

  Lexicon& lexicon_;
  const EntryIndex& entries_;
  const RuleIndex& rules_;
  const bool debugMode_;
  RunCache& cache_;
  common::ByteSink& outfile_;
  common::ByteSink& console_;
  // A run writes through these, so that what it wrote can be kept.
  RunCapture runOutfile_;
  RunCapture runConsole_;

  int searchDepth_ = 0;
  int64_t stepsLeft_ = -1;  // negative: no limit
  // What the current run has done so far.
  int64_t runSteps_ = 0;
  int runHitCount_ = 0;
  uint16_t runHits_[RunRecord::kHits];
  // The entries this run has hit, as the number of the run that last hit each one.
  uint64_t run_ = 0;
  uint64_t seenInRun_[kLexiconCapacity + 1] = {};
  // The forms from the one that began the run down to the current one.
  WordForm path_[kMaxSearchDepth];
  Bindings bindings_;
};

}  // namespace analyzer
