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
  // A word's storage always holds at least eight bytes.
  static_assert(FormWord::kCapacity >= kPackedEndBytes);
  packed.length = form.word.Length();
  PackWordEnds(form.word.View().data(), packed.length, packed.head, packed.tail);
  return packed;
}

void PackWordEnds(const char* bytes, int length, uint64_t& head, uint64_t& tail) {
  // The head loads whole and is cut to the length.
  std::memcpy(&head, bytes, kPackedEndBytes);
  if (length >= kPackedEndBytes) {
    std::memcpy(&tail, bytes + length - kPackedEndBytes, kPackedEndBytes);
    tail = __builtin_bswap64(tail);
  } else if (length == 0) {
    head = tail = 0;
  } else {
    head &= ~uint64_t{0} >> (8 * (kPackedEndBytes - length));
    tail = __builtin_bswap64(head) >> (8 * (kPackedEndBytes - length));
  }
}

}  // namespace analyzer
