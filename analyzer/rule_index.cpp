#include "rule_index.h"

#include <algorithm>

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
  const int count = book.Count();
  filters_.resize(static_cast<size_t>(count) + 1);
  all_.resize(static_cast<size_t>(count));
  for (int k = 1; k <= count; ++k) {
    all_[k - 1] = k;
    SetSignatureDemand(book.rules[k].inSignature, filters_[k]);
    SetWordDemand(book.rules[k], filters_[k]);
  }

  // A group for each class letter the rules fix, and group 0 for every other letter.
  std::fill(std::begin(groupOfClass_), std::end(groupOfClass_), 0);
  groups_ = 1;
  for (int k = 1; k <= count; ++k) {
    const auto letter = static_cast<unsigned char>(SignatureAt(book.rules[k].inSignature, 1));
    if (letter != '.' && groupOfClass_[letter] == 0) groupOfClass_[letter] = groups_++;
  }
  // Each group's lists, one after another in the pool: the rules that leave the last byte open,
  // then those that demand each last byte.
  std::vector<int> ruleGroup(static_cast<size_t>(count) + 1);  // -1: the class letter is open
  std::vector<int> ruleLastByte(static_cast<size_t>(count) + 1);
  for (int k = 1; k <= count; ++k) {
    const auto letter = static_cast<unsigned char>(SignatureAt(book.rules[k].inSignature, 1));
    ruleGroup[k] = letter == '.' ? -1 : groupOfClass_[letter];
    ruleLastByte[k] = DemandedLastByte(book.rules[k]);
  }
  lists_.assign(static_cast<size_t>(groups_) * kListsPerGroup, {});
  pool_.clear();
  for (int group = 0; group < groups_; ++group) {
    for (int list = 0; list < kListsPerGroup; ++list) {
      const int lastByte = list - 1;  // -1: the open list
      List& made = lists_[static_cast<size_t>(group) * kListsPerGroup + list];
      made.start = static_cast<uint32_t>(pool_.size());
      for (int k = 1; k <= count; ++k) {
        if ((ruleGroup[k] < 0 || ruleGroup[k] == group) && ruleLastByte[k] == lastByte) {
          pool_.push_back(k);
        }
      }
      made.count = static_cast<uint32_t>(pool_.size() - made.start);
    }
  }
}

RuleIndex::Candidates RuleIndex::CandidatesFor(const WordForm& form) const {
  const auto letter = static_cast<unsigned char>(SignatureAt(form.signature, 1));
  const size_t group = static_cast<size_t>(groupOfClass_[letter]) * kListsPerGroup;
  const List& open = lists_[group];
  // An empty word ends in no byte: only the rules that leave it open can match it.
  if (form.word.IsEmpty()) return {Span(open), {}};
  const auto last = static_cast<unsigned char>(form.word.At(form.word.Length()));
  return {Span(open), Span(lists_[group + 1 + last])};
}

std::span<const int32_t> RuleIndex::Span(const List& list) const {
  return {pool_.data() + list.start, list.count};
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
