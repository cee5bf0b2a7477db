/*
 * Packs a word form into integers, so that RuleIndex can test its signature and both word ends
 * against a rule's masks with a few XORs instead of byte loops. PackSignature also serves the
 * rules' side, which keeps both layouts alike. The head takes the word's first bytes and the tail
 * its last ones reversed, so the lowest byte of each is the outermost letter.
 */
#include "packed_form.h"

#include <bit>
#include <cstring>

#include "matcher.h"

namespace analyzer {

// Packed bytes are read back by shifts, the first byte in memory the lowest.
static_assert(std::endian::native == std::endian::little);

void PackSignature(const Signature& signature, uint64_t& low, uint16_t& high) {
  char positions[kSignaturePositions];
  for (int k = 1; k <= kSignaturePositions; ++k) positions[k - 1] = SignatureAt(signature, k);
  std::memcpy(&low, positions, 8);
  std::memcpy(&high, positions + 8, 2);
}

PackedForm PackForm(const WordForm& form) {
  PackedForm packed;
  const std::string_view signature = form.signature.View();
  // Both copies together read ten bytes, so a shorter signature goes position by position through
  // SignatureAt instead.
  if (signature.size() >= kSignaturePositions) {
    std::memcpy(&packed.signatureLow, signature.data(), 8);
    std::memcpy(&packed.signatureHigh, signature.data() + 8, 2);
  } else {
    PackSignature(form.signature, packed.signatureLow, packed.signatureHigh);
  }
  const std::string_view word = form.word.View();
  packed.length = static_cast<int>(word.size());
  if (word.size() >= kPackedEndBytes) {
    std::memcpy(&packed.head, word.data(), kPackedEndBytes);
    std::memcpy(&packed.tail, word.data() + word.size() - kPackedEndBytes, kPackedEndBytes);
    packed.tail = __builtin_bswap64(packed.tail);
  } else {
    // Short words leave the bytes beyond them zero at both ends.
    char head[kPackedEndBytes] = {}, tail[kPackedEndBytes] = {};
    std::memcpy(head, word.data(), word.size());
    for (size_t k = 0; k < word.size(); ++k) tail[k] = word[word.size() - 1 - k];
    std::memcpy(&packed.head, head, kPackedEndBytes);
    std::memcpy(&packed.tail, tail, kPackedEndBytes);
  }
  return packed;
}

}  // namespace analyzer
