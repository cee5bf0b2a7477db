#include "rule_index.h"

#include <cstring>

namespace analyzer {

namespace {

// How the matcher treats a pattern character: a slot or the star accepts whatever it meets,
// any other character only itself.
bool IsLiteral(char byte) {
  return byte != '*' && !IsSlotCharacter(byte);
}

void PackPositions(const Signature& signature, char* positions) {
  for (int k = 1; k <= kSignaturePositions; ++k) positions[k - 1] = SignatureAt(signature, k);
}

void SetSignatureDemand(const Signature& pattern, RuleFilter& filter) {
  char wanted[kSignaturePositions];
  char mask[kSignaturePositions];
  PackPositions(pattern, wanted);
  for (int k = 0; k < kSignaturePositions; ++k) {
    mask[k] = wanted[k] == '.' ? 0 : static_cast<char>(0xFF);
    if (wanted[k] == '.') wanted[k] = 0;
  }
  std::memcpy(&filter.wantedLow, wanted, 8);
  std::memcpy(&filter.wantedHigh, wanted + 8, 2);
  std::memcpy(&filter.maskLow, mask, 8);
  std::memcpy(&filter.maskHigh, mask + 8, 2);
}

// Before the first star a pattern position is the word position. After the only star of a
// pattern it lies as far from the word's end as from the pattern's end, whether the star took a
// run, nothing, or matched a "*" of the word (then both have the same length).
void SetWordDemand(const Word& pattern, RuleFilter& filter) {
  const int m = pattern.Length();
  const int firstStar = pattern.Find('*');
  int stars = 0;
  for (int i = 1; i <= m; ++i) stars += pattern.At(i) == '*';

  filter.minLength = m - stars;
  filter.maxLength = stars == 0 ? m : Word::kCapacity;
  filter.anchorCount = 0;
  const int prefixEnd = firstStar == 0 ? m : firstStar - 1;
  for (int i = 1; i <= prefixEnd; ++i) {
    if (IsLiteral(pattern.At(i))) {
      filter.anchors[filter.anchorCount++] = {static_cast<int8_t>(i), pattern.At(i)};
    }
  }
  if (stars != 1) return;
  for (int i = firstStar + 1; i <= m; ++i) {
    if (IsLiteral(pattern.At(i))) {
      filter.anchors[filter.anchorCount++] = {static_cast<int8_t>(i - m - 1), pattern.At(i)};
    }
  }
}

// The last byte every matching word ends in, or -1 when the pattern leaves it open.
int DemandedLastByte(const Word& pattern) {
  const int m = pattern.Length();
  int stars = 0;
  for (int i = 1; i <= m; ++i) stars += pattern.At(i) == '*';
  if (m == 0 || stars > 1 || !IsLiteral(pattern.At(m))) return -1;
  return static_cast<unsigned char>(pattern.At(m));
}

}  // namespace

PackedSignature PackSignature(const Signature& signature) {
  char positions[kSignaturePositions];
  PackPositions(signature, positions);
  PackedSignature packed;
  std::memcpy(&packed.low, positions, 8);
  std::memcpy(&packed.high, positions + 8, 2);
  return packed;
}

void RuleIndex::Build(const RuleBook& book, bool filtering) {
  filtering_ = filtering;
  ruleCount_ = book.count;
  std::memset(byLastCount_, 0, sizeof byLastCount_);
  for (int k = 1; k <= book.count; ++k) {
    const Rule& rule = book.rules[k];
    all_[k - 1] = static_cast<uint8_t>(k);
    SetSignatureDemand(rule.inSignature, filters_[k]);
    SetWordDemand(rule.inPattern, filters_[k]);
    const int last = DemandedLastByte(rule.inPattern);
    for (int byte = 0; byte < 256; ++byte) {
      if (last < 0 || last == byte)
        byLastByte_[byte][byLastCount_[byte]++] = static_cast<uint8_t>(k);
    }
  }
}

bool RuleIndex::Passes(const RuleFilter& filter, const Word& word,
                       const PackedSignature& signature) {
  const int n = word.Length();
  if (n < filter.minLength || n > filter.maxLength) return false;
  if ((signature.low & filter.maskLow) != filter.wantedLow) return false;
  if ((signature.high & filter.maskHigh) != filter.wantedHigh) return false;
  for (int a = 0; a < filter.anchorCount; ++a) {
    const Anchor anchor = filter.anchors[a];
    const int position = anchor.position > 0 ? anchor.position : n + 1 + anchor.position;
    if (position < 1 || position > n || word.At(position) != anchor.byte) return false;
  }
  return true;
}

}  // namespace analyzer
