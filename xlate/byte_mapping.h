// Replacing every byte of a block by its table entry. On machines with AVX2 the block goes 32
// bytes at a time: rows of 16 table entries that only shift their values by a constant (the
// identity, a run of letters moved as a whole) cost one shuffle for all of them, and every other
// row one shuffle and one blend. Elsewhere each byte is looked up alone. Both ways give the same
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xlate/tables.h"

namespace xlate {

class ByteMapping {
 public:
  enum class Method { kBest, kScalar };
  explicit ByteMapping(const ForwardTable& table, Method method = Method::kBest);

  void Apply(unsigned char* bytes, size_t count) const;
  bool UsesVectors() const { return vectors_; }

 private:
  ForwardTable table_;
  bool vectors_;
  // What each row (the bytes 16 r to 16 r + 15) adds to its values, when it only shifts them.
  uint8_t rowShift_[16];
  // The rows that do not, with the table's entries for them.
  int irregularCount_;
  uint8_t irregularRows_[16];
};

}  // namespace xlate
