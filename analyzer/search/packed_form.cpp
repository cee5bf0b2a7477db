#include "analyzer/search/packed_form.h"

#include <bit>
#include <cstring>

#include "analyzer/search/matcher.h"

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
  if (signature.size() >= kSignaturePositions) {
    std::memcpy(&packed.signatureLow, signature.data(), 8);
    std::memcpy(&packed.signatureHigh, signature.data() + 8, 2);
  } else {
    PackSignature(form.signature, packed.signatureLow, packed.signatureHigh);
  }
  // A word's storage always holds at least eight bytes, so its head loads whole and is cut to
  // its length.
  static_assert(FormWord::kCapacity >= kPackedEndBytes);
  const std::string_view word = form.word.View();
  const int length = static_cast<int>(word.size());
  packed.length = length;
  std::memcpy(&packed.head, word.data(), kPackedEndBytes);
  if (length >= kPackedEndBytes) {
    std::memcpy(&packed.tail, word.data() + length - kPackedEndBytes, kPackedEndBytes);
    packed.tail = __builtin_bswap64(packed.tail);
  } else if (length == 0) {
    packed.head = packed.tail = 0;
  } else {
    packed.head &= ~uint64_t{0} >> (8 * (kPackedEndBytes - length));
    packed.tail = __builtin_bswap64(packed.head) >> (8 * (kPackedEndBytes - length));
  }
  return packed;
}

}  // namespace analyzer
