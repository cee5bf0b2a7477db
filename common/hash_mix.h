// The one mixer of the programs' hashes and of their sequence of unpredictable numbers:
// splitmix64's, whose every output bit depends on every input bit, so that a table may take its
// buckets from a hash's low bits and its tags from the high ones alike.
#pragma once

#include <cstdint>

namespace common {

// 2^64 divided by the golden ratio, made odd: splitmix64's step, and the factor of a word of a
// key combined before mixing.
inline constexpr uint64_t kGoldenGamma = 0x9E3779B97F4A7C15u;

// splitmix64's finalizer: a bijection of 64 bits in which each input bit turns each output bit
// with a chance near one half.
constexpr uint64_t MixBits(uint64_t bits) {
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  return bits ^ (bits >> 31);
}

// The next number of splitmix64's sequence, which `state` holds the place in.
constexpr uint64_t NextSplitMix(uint64_t& state) {
  return MixBits(state += kGoldenGamma);
}

}  // namespace common
