// What each rule's input side demands of any form it can match, worked out once after loading,
// so that the search runs the matcher only where it can succeed. The rules are still tried in
// book order; the index only passes over rules that cannot match.
#pragma once

#include <cstdint>
#include <vector>

#include "matcher.h"
#include "packed_form.h"
#include "rule_book.h"

namespace analyzer {

// A literal byte of the input pattern at a word position fixed from the start or the end.
struct Anchor {
  int8_t position;  // 1-based from the start when positive, from the end (-1 = last) when negative
  char byte;
};

struct RuleFilter {
  // Masked, the form's packed signature and word ends must equal these.
  uint64_t signatureLow, signatureLowMask;
  uint16_t signatureHigh, signatureHighMask;
  uint64_t head, headMask, tail, tailMask;
  int minLength, maxLength;
  // Anchors farther than eight bytes from both ends.
  int farAnchorCount;
  Anchor farAnchors[Word::kCapacity];
};

class RuleIndex {
 public:
  void Build(const RuleBook& book);

  // Rule numbers in book order.
  struct Candidates {
    const uint8_t* numbers;
    int count;
  };
  // The rules that may match a form: every rule that matches it is among them.
  Candidates CandidatesFor(const WordForm& form) const;
  // Every rule of the book.
  Candidates All() const { return {all_, ruleCount_}; }
  // Whether rule k's input side matches the form, with the bindings of MatchPattern when it
  // does. A form that fails the filter leaves the bindings as they were.
  bool Matches(int k, const WordForm& form, const PackedForm& packed, Bindings& bindings) const;

 private:
  // Forms are sorted by the class letter at signature position 1 (the letters the rules fix
  // there, up to this many, each get a group; every other letter falls in group 0) and by the
  // last byte of their word.
  static constexpr int kClassGroups = 16;
  static bool Passes(const RuleFilter& filter, const Word& word, const PackedForm& packed);
  void AddCandidate(int group, int lastByte, int k);

  const RuleBook* book_ = nullptr;
  int ruleCount_ = 0;
  RuleFilter filters_[kRuleBookCapacity + 1];
  uint8_t all_[kRuleBookCapacity];
  uint8_t groupOfClass_[256];
  // The candidates of each group and last byte, one run after another in `pool_`.
  uint32_t listStart_[kClassGroups][256];
  uint16_t listCount_[kClassGroups][256];
  std::vector<uint8_t> pool_;
};

}  // namespace analyzer
