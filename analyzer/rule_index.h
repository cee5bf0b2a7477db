// What each rule's input side demands of any form it can match, worked out once after loading,
// so that the search runs the matcher only where it can succeed. The rules are still tried in
// book order; the index only passes over rules that cannot match.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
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

  // Rule numbers in book order, from two ascending lists.
  struct Candidates {
    std::span<const int32_t> first, second;

    template <typename Each>
    void ForEach(Each each) const {
      const int32_t* a = first.data();
      const int32_t* const aEnd = a + first.size();
      const int32_t* b = second.data();
      const int32_t* const bEnd = b + second.size();
      while (a != aEnd || b != bEnd) each(b == bEnd || (a != aEnd && *a < *b) ? *a++ : *b++);
    }
    bool Contains(int k) const {
      return std::binary_search(first.begin(), first.end(), k) ||
             std::binary_search(second.begin(), second.end(), k);
    }
  };
  // The rules that may match a form: every rule that matches it is among them.
  Candidates CandidatesFor(const WordForm& form) const;
  // Every rule of the book.
  Candidates All() const { return {all_, {}}; }
  // Whether rule k's input side matches the form, with the bindings of MatchPattern when it
  // does. A form that fails the filter leaves the bindings as they were.
  bool Matches(int k, const WordForm& form, const PackedForm& packed, Bindings& bindings) const;

 private:
  // Forms are sorted by the class letter at signature position 1 (each letter that a rule fixes
  // there has a group; every other letter falls in group 0) and by the last byte of their word:
  // a group has a list of the rules that leave the last byte open and one for each last byte.
  static constexpr int kListsPerGroup = 1 + 256;
  struct List {
    uint32_t start, count;
  };
  static bool Passes(const RuleFilter& filter, const Word& word, const PackedForm& packed);
  std::span<const int32_t> Span(const List& list) const;

  const RuleBook* book_ = nullptr;
  std::vector<RuleFilter> filters_;
  std::vector<int32_t> all_;
  uint16_t groupOfClass_[256];
  int groups_ = 0;
  std::vector<List> lists_;
  std::vector<int32_t> pool_;
};

}  // namespace analyzer
