/*
 * Sorts the table's 16 rows once, when a mapping is built, into those that add one constant and
 * those that do not, and then maps blocks in place from that summary. Apply takes the vector path
 * only if the constructor chose it, which needs both the method and the processor to allow it;
 * otherwise it goes byte by byte.
 */
#include "xlate/byte_mapping.h"

#if defined(__x86_64__) || defined(__i386__)
#define XLATE_HAS_AVX2_PATH 1
#include <immintrin.h>
#endif

namespace xlate {

namespace {

void MapEachByte(const ForwardTable& table, unsigned char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = table[bytes[i]];
}

#ifdef XLATE_HAS_AVX2_PATH
// The attribute allows AVX2 instructions in this function alone, so it may be called only after
// MachineHasAvx2 has said yes.
__attribute__((target("avx2"))) void MapByRows(const ForwardTable& table, const uint8_t* rowShift,
                                               const uint8_t* irregularRows, int irregularCount,
                                               unsigned char* bytes, size_t count) {
  const __m256i lowNibble = _mm256_set1_epi8(0x0F);
  // The shuffle looks up within each 16-byte half, so both halves need a copy of the 16 entries.
  const __m256i shifts =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rowShift)));
  __m256i rowKeys[16];
  __m256i rowEntries[16];
  for (int r = 0; r < irregularCount; ++r) {
    rowKeys[r] = _mm256_set1_epi8(static_cast<char>(irregularRows[r]));
    rowEntries[r] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data() + 16 * irregularRows[r])));
  }
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    // The shift works on 16-bit units and drags in bits of the neighbouring byte; the mask removes
    // them.
    const __m256i row = _mm256_and_si256(_mm256_srli_epi16(value, 4), lowNibble);
    const __m256i column = _mm256_and_si256(value, lowNibble);
    // Byte addition wraps, so a downward shift works too: with -32 stored as 224, 97 + 224 = 321
    // gives 65.
    __m256i mapped = _mm256_add_epi8(value, _mm256_shuffle_epi8(shifts, row));
    for (int r = 0; r < irregularCount; ++r) {
      const __m256i inRow = _mm256_cmpeq_epi8(row, rowKeys[r]);
      mapped = _mm256_blendv_epi8(mapped, _mm256_shuffle_epi8(rowEntries[r], column), inRow);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + i), mapped);
  }
  // Up to 31 bytes are left over, and all of them when the block is shorter than 32.
  MapEachByte(table, bytes + i, count - i);
}
#endif

bool MachineHasAvx2() {
#ifdef XLATE_HAS_AVX2_PATH
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

ByteMapping::ByteMapping(const ForwardTable& table, Method method)
    : table_(table), vectors_(method == Method::kBest && MachineHasAvx2()), irregularCount_(0) {
  for (int row = 0; row < 16; ++row) {
    const auto shift = static_cast<uint8_t>(table[16 * row] - 16 * row);
    bool shifted = true;
    for (int column = 1; column < 16; ++column) {
      const int value = 16 * row + column;
      shifted = shifted && static_cast<uint8_t>(table[value] - value) == shift;
    }
    // The 0 for an irregular row is only a filler, as the blend replaces those bytes.
    rowShift_[row] = shifted ? shift : 0;
    if (!shifted) irregularRows_[irregularCount_++] = static_cast<uint8_t>(row);
  }
}

void ByteMapping::Apply(unsigned char* bytes, size_t count) const {
#ifdef XLATE_HAS_AVX2_PATH
  if (vectors_) {
    MapByRows(table_, rowShift_, irregularRows_, irregularCount_, bytes, count);
    return;
  }
#endif
  MapEachByte(table_, bytes, count);
}

}  // namespace xlate
