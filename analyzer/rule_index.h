// What each rule's input side demands of any form it can match, worked out once after loading,
// so that the search runs the matcher only where it can succeed. The rules are still tried in
// book order; the index only passes over rules that cannot match.
#pragma once

#include <cstdint>

#include "matcher.h"
#include "rule_book.h"

namespace analyzer {

// A literal byte of the input pattern at a word position fixed from the start or the end.
struct Anchor {
  int8_t position;  // 1-based from the start when positive, from the end (-1 = last) when negative
  char byte;
};

struct RuleFilter {
  // The fixed signature positions: the form's first ten positions, masked, must equal `wanted`.
  uint64_t wantedLow, maskLow;
  uint16_t wantedHigh, maskHigh;
  int minLength, maxLength;
  int anchorCount;
  Anchor anchors[Word::kCapacity];
};

// The ten signature positions of a form, packed for the filter's comparison.
struct PackedSignature {
  uint64_t low;
  uint16_t high;
};
PackedSignature PackSignature(const Signature& signature);

class RuleIndex {
 public:
  // With `filtering` off every rule is a candidate for every form (the plain search).
  void Build(const RuleBook& book, bool filtering = true);

  // The candidate rules for a word, in book order.
  struct Candidates {
    const uint8_t* numbers;
    int count;
  };
  Candidates CandidatesFor(const Word& word) const {
    if (!filtering_ || word.IsEmpty()) return {all_, ruleCount_};
    const auto last = static_cast<unsigned char>(word.At(word.Length()));
    return {byLastByte_[last], byLastCount_[last]};
  }
  // False only when rule k cannot match the form.
  bool MayMatch(int k, const Word& word, const PackedSignature& signature) const {
    return !filtering_ || Passes(filters_[k], word, signature);
  }

 private:
  static bool Passes(const RuleFilter& filter, const Word& word, const PackedSignature& signature);

  bool filtering_ = false;
  int ruleCount_ = 0;
  RuleFilter filters_[kRuleBookCapacity + 1];
  uint8_t all_[kRuleBookCapacity];
  // For each last byte of a word, the rules whose pattern does not demand another last byte.
  uint8_t byLastByte_[256][kRuleBookCapacity];
  int byLastCount_[256];
};

}  // namespace analyzer
