// What the search's open-addressed tables (the entry index's buckets, the rule trie's edges)
// assume of a table held elsewhere: a lookup probes from its home slot up to the first empty one,
// the table wrapping around at its end, so the longest run of filled slots bounds every lookup.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace analyzer {

// The most filled slots in a row that a table may hold. A table the analyzer builds, at most two
// thirds full, holds runs of a hundred or so; only keys made to collide give longer ones.
inline constexpr size_t kMostFilledInARow = 4096;

// The longest run of filled slots, counting the run that wraps from the end to the start.
// Without a branch in the loop over the slots, whose filled ones fall at random.
template <typename Slot, typename Filled>
size_t LongestFilledRun(std::span<const Slot> slots, Filled filled) {
  const size_t leading =
      static_cast<size_t>(std::find_if_not(slots.begin(), slots.end(), filled) - slots.begin());
  if (leading == slots.size()) return leading;
  size_t longest = 0, run = 0;
  for (const Slot& slot : slots) {
    run = (run + 1) & (size_t{0} - static_cast<size_t>(filled(slot)));
    longest = std::max(longest, run);
  }
  return std::max(longest, run + leading);
}

}  // namespace analyzer
