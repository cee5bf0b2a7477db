// The mixer is splitmix64's: its sequence from a seed is the published one, at compile time too.
#include "common/hash_mix.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// splitmix64's first numbers from the seed 1234567, as its reference implementation gives them.
constexpr uint64_t kSeed = 1234567;
constexpr uint64_t kSequence[] = {6457827717110365317u, 3203168211198807973u, 9817491932198370423u,
                                  4593380528125082431u, 16408922859458223821u};

constexpr uint64_t FirstOfSequence() {
  uint64_t state = kSeed;
  return common::NextSplitMix(state);
}
static_assert(FirstOfSequence() == kSequence[0]);

TEST(HashMix, GivesSplitMixSequence) {
  uint64_t state = kSeed;
  for (const uint64_t expected : kSequence) EXPECT_EQ(common::NextSplitMix(state), expected);
}

}  // namespace
