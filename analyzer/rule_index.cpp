#include "rule_index.h"

#include <cstring>

namespace analyzer {

namespace {

// How the matcher treats a pattern character: a slot or the star accepts whatever it meets,
// any other character only itself.
bool IsLiteral(char byte) {
  return byte != '*' && !IsSlotCharacter(byte);
}

void SetSignatureDemand(const Signature& pattern, RuleFilter& filter) {
  PackSignature(pattern, filter.signatureLow, filter.signatureHigh);
  PackSignature(Signature("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"), filter.signatureLowMask,
                filter.signatureHighMask);
  for (int k = 0; k < kSignaturePositions; ++k) {
    if (SignatureAt(pattern, k + 1) != '.') continue;
    if (k < 8) {
      filter.signatureLow &= ~(uint64_t{0xFF} << (8 * k));
      filter.signatureLowMask &= ~(uint64_t{0xFF} << (8 * k));
    } else {
      filter.signatureHigh &= static_cast<uint16_t>(~(0xFF << (8 * (k - 8))));
      filter.signatureHighMask &= static_cast<uint16_t>(~(0xFF << (8 * (k - 8))));
    }
  }
}

void AddAnchor(RuleFilter& filter, int position, char byte) {
  const int fromEnd = -position - 1;  // 0 for the last byte
  const uint64_t value = static_cast<unsigned char>(byte);
  if (position > 0 && position <= kPackedEndBytes) {
    filter.head |= value << (8 * (position - 1));
    filter.headMask |= uint64_t{0xFF} << (8 * (position - 1));
  } else if (position < 0 && fromEnd < kPackedEndBytes) {
    filter.tail |= value << (8 * fromEnd);
    filter.tailMask |= uint64_t{0xFF} << (8 * fromEnd);
  } else {
    filter.farAnchors[filter.farAnchorCount++] = {static_cast<int8_t>(position), byte};
  }
}

// Before the first star a pattern position is the word position. After the only star of a
// pattern it lies as far from the word's end as from the pattern's end, whether the star took a
// run, nothing, or matched a "*" of the word (then both have the same length). The length test
// comes first, so every anchor then lies within the word.
void SetWordDemand(const Rule& rule, RuleFilter& filter) {
  const Word& pattern = rule.inPattern;
  const int m = pattern.Length();
  const int firstStar = pattern.Find('*');
  const int stars = rule.inStars;
  filter.minLength = m - stars;
  filter.maxLength = stars == 0 ? m : Word::kCapacity;
  filter.head = filter.headMask = filter.tail = filter.tailMask = 0;
  filter.farAnchorCount = 0;
  const int prefixEnd = firstStar == 0 ? m : firstStar - 1;
  for (int i = 1; i <= prefixEnd; ++i) {
    if (IsLiteral(pattern.At(i))) AddAnchor(filter, i, pattern.At(i));
  }
  if (stars != 1) return;
  for (int i = firstStar + 1; i <= m; ++i) {
    if (IsLiteral(pattern.At(i))) AddAnchor(filter, i - m - 1, pattern.At(i));
  }
}

// The last byte every matching word ends in, or -1 when the pattern leaves it open.
int DemandedLastByte(const Rule& rule) {
  const Word& pattern = rule.inPattern;
  const int m = pattern.Length();
  if (m == 0 || rule.inStars > 1 || !IsLiteral(pattern.At(m))) return -1;
  return static_cast<unsigned char>(pattern.At(m));
}

}  // namespace

void RuleIndex::Build(const RuleBook& book) {
  book_ = &book;
  ruleCount_ = book.count;
  for (int k = 1; k <= book.count; ++k) {
    all_[k - 1] = static_cast<uint8_t>(k);
    SetSignatureDemand(book.rules[k].inSignature, filters_[k]);
    SetWordDemand(book.rules[k], filters_[k]);
  }

  // Group 0 holds every class letter that no group of its own was left for.
  std::memset(groupOfClass_, 0, sizeof groupOfClass_);
  int groups = 1;
  for (int k = 1; k <= book.count && groups < kClassGroups; ++k) {
    const auto letter = static_cast<unsigned char>(SignatureAt(book.rules[k].inSignature, 1));
    if (letter != '.' && groupOfClass_[letter] == 0)
      groupOfClass_[letter] = static_cast<uint8_t>(groups++);
  }
  int ruleGroup[kRuleBookCapacity + 1];  // -1: the rule leaves the class letter open
  int ruleLastByte[kRuleBookCapacity + 1];
  for (int k = 1; k <= book.count; ++k) {
    const auto letter = static_cast<unsigned char>(SignatureAt(book.rules[k].inSignature, 1));
    ruleGroup[k] = letter == '.' ? -1 : groupOfClass_[letter];
    ruleLastByte[k] = DemandedLastByte(book.rules[k]);
  }
  pool_.clear();
  for (int group = 0; group < groups; ++group) {
    for (int lastByte = 0; lastByte < 256; ++lastByte) {
      listStart_[group][lastByte] = static_cast<uint32_t>(pool_.size());
      listCount_[group][lastByte] = 0;
      for (int k = 1; k <= book.count; ++k) {
        if ((ruleGroup[k] < 0 || ruleGroup[k] == group) &&
            (ruleLastByte[k] < 0 || ruleLastByte[k] == lastByte)) {
          AddCandidate(group, lastByte, k);
        }
      }
    }
  }
  for (int group = groups; group < kClassGroups; ++group) {
    std::memset(listCount_[group], 0, sizeof listCount_[group]);
  }
}

void RuleIndex::AddCandidate(int group, int lastByte, int k) {
  pool_.push_back(static_cast<uint8_t>(k));
  ++listCount_[group][lastByte];
}

RuleIndex::Candidates RuleIndex::CandidatesFor(const WordForm& form) const {
  if (form.word.IsEmpty()) return All();
  const auto letter = static_cast<unsigned char>(SignatureAt(form.signature, 1));
  const int group = groupOfClass_[letter];
  const auto last = static_cast<unsigned char>(form.word.At(form.word.Length()));
  return {pool_.data() + listStart_[group][last], listCount_[group][last]};
}

bool RuleIndex::Matches(int k, const WordForm& form, const PackedForm& packed,
                        Bindings& bindings) const {
  const Rule& rule = book_->rules[k];
  if (!Passes(filters_[k], form.word, packed)) return false;
  // The filter has checked all a lone star's pattern asks but the star.
  if (rule.loneStar != 0)
    return BindLoneStar(rule.loneStar, rule.inPattern.Length(), form.word, bindings);
  return MatchPattern({rule.inPattern, rule.inSignature}, form, bindings);
}

bool RuleIndex::Passes(const RuleFilter& filter, const Word& word, const PackedForm& packed) {
  if (packed.length < filter.minLength || packed.length > filter.maxLength) return false;
  if (((packed.signatureLow & filter.signatureLowMask) ^ filter.signatureLow) |
      ((packed.tail & filter.tailMask) ^ filter.tail) |
      ((packed.head & filter.headMask) ^ filter.head) |
      static_cast<uint64_t>((packed.signatureHigh & filter.signatureHighMask) ^
                            filter.signatureHigh)) {
    return false;
  }
  for (int a = 0; a < filter.farAnchorCount; ++a) {
    const Anchor anchor = filter.farAnchors[a];
    const int position =
        anchor.position > 0 ? anchor.position : packed.length + 1 + anchor.position;
    if (word.At(position) != anchor.byte) return false;
  }
  return true;
}

}  // namespace analyzer
