#include "derivation.h"

#include <algorithm>

#include "rule_application.h"
#include "stops.h"
#include "text_output.h"

namespace analyzer {

namespace {

constexpr std::string_view kNewHitMark = "-+++- ";
constexpr std::string_view kRepeatHitMark = "-***- ";
constexpr std::string_view kMissMark = "----- ";

bool SameForm(const WordForm& a, const WordForm& b) {
  return a.word == b.word && a.signature == b.signature;
}

}  // namespace

Derivation::Derivation(Lexicon& lexicon, const EntryIndex& entries, const RuleIndex& rules,
                       bool debugMode, common::ByteSink& outfile, common::ByteSink& console)
    : lexicon_(lexicon),
      entries_(entries),
      rules_(rules),
      debugMode_(debugMode),
      outfile_(outfile),
      console_(console) {}

void Derivation::Run(const WordForm& form) {
  searchDepth_ = 0;
  ++run_;
  Derive(form, 0);
}

void Derivation::Derive(const WordForm& form, int ruleNumber) {
  if (stepsLeft_ == 0) common::OrderlyStop(kStepLimitMessage);
  if (stepsLeft_ > 0) --stepsLeft_;
  ++searchDepth_;
  const PackedForm packed = PackForm(form);
  if (const int entry = entries_.Find(lexicon_, form, packed); entry != 0) {
    if (!SeenInRun(entry)) {
      TraceLine(kNewHitMark, form, ruleNumber, &lexicon_.entries[entry].note);
      seenInRun_[entry] = run_;
      ++lexicon_.hits[entry];
    } else if (debugMode_) {
      TraceLine(kRepeatHitMark, form, ruleNumber, &lexicon_.entries[entry].note);
    }
  } else if (debugMode_) {
    TraceLine(kMissMark, form, ruleNumber, nullptr);
  }

  if (MayDescend(form, ruleNumber)) {
    path_[searchDepth_ - 1] = form;
    const RuleIndex::Candidates candidates = rules_.CandidatesFor(form);
    WordForm derived;
    for (int c = 0; c < candidates.count; ++c) {
      const int k = candidates.numbers[c];
      if (Apply(rules_, k, form, packed, derived, bindings_, console_)) {
        Derive(derived, k);
      }
    }
  }
  --searchDepth_;
}

bool Derivation::MayDescend(const WordForm& form, int ruleNumber) {
  for (int level = 0; level < searchDepth_ - 1; ++level) {
    if (SameForm(path_[level], form)) {
      Warn("derive: tsikl, prawilo i=", form, ruleNumber);
      return false;
    }
  }
  if (searchDepth_ == kMaxSearchDepth) {
    Warn("derive: glubina 100, prawilo i=", form, ruleNumber);
    return false;
  }
  return true;
}

void Derivation::Warn(std::string_view reason, const WordForm& form, int ruleNumber) {
  console_.Write(reason);
  common::PutInt(console_, ruleNumber);
  console_.Write(" /");
  console_.Write(form.word.View());
  console_.Put('/');
  console_.Write(form.signature.View());
  common::PutLine(console_, "/ !!!");
}

void Derivation::TraceLine(std::string_view mark, const WordForm& form, int ruleNumber,
                           const Note* note) {
  // The line is put together first and written in one piece.
  char line[kMaxSearchDepth + 96];
  char* at = std::fill_n(line, searchDepth_, ' ');
  const auto put = [&](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
  put(mark);
  // Rule numbers run from 0 to 200: three columns, blanks in front.
  *at++ = ruleNumber >= 100 ? static_cast<char>('0' + ruleNumber / 100) : ' ';
  *at++ = ruleNumber >= 10 ? static_cast<char>('0' + ruleNumber / 10 % 10) : ' ';
  *at++ = static_cast<char>('0' + ruleNumber % 10);
  *at++ = ' ';
  put(form.word.View());
  *at++ = ' ';
  put(form.signature.View());
  if (note != nullptr) {
    *at++ = ' ';
    put(note->View());
  }
  outfile_.Write({line, static_cast<size_t>(at - line)});
  common::PutLineEnd(outfile_);
}

}  // namespace analyzer
