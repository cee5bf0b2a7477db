// Open addressing over numbered words whose hashes are computed once and kept with them: a slot
// holds the top half of a word's hash as a tag and the word's number + 1, so that a slot of
// another word is nearly always passed without looking at that word. Never more than half full;
// the slots double as they fill.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace analyzer {

// The hash a word is found by: computed once for each word, where the word is first given.
inline uint64_t HashOfWord(std::string_view letters) {
  return std::hash<std::string_view>{}(letters);
}

class WordSlots {
 public:
  // `slots`: a power of two, from 2.
  explicit WordSlots(size_t slots) : slots_(slots, 0) {}

  // The number of the word entered with this hash that same(number) accepts; when there is none,
  // the word is entered with the next number (the numbers are given from 0 in order), and that
  // is returned. hashOf(number) gives back an entered word's hash, for when the slots double.
  template <typename Same, typename HashOf>
  uint32_t Enter(uint64_t hash, Same same, HashOf hashOf) {
    // Doubled before the word may be entered, while every number entered has its hash.
    if (2 * (size_t{count_} + 1) > slots_.size()) Double(hashOf);
    const uint64_t tag = hash >> 32;
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    for (; slots_[at] != 0; at = (at + 1) & mask) {
      const uint64_t slot = slots_[at];
      if (slot >> 32 == tag && same(NumberIn(slot))) return NumberIn(slot);
    }
    if (count_ == kMostWords) throw std::length_error("too many distinct words");
    const uint32_t number = count_++;
    slots_[at] = SlotOf(hash, number);
    return number;
  }

  uint32_t Count() const { return count_; }
  // No word entered; the slots stay as many as they grew to.
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    count_ = 0;
  }

 private:
  static constexpr uint32_t kMostWords = std::numeric_limits<uint32_t>::max() - 1;
  static uint64_t SlotOf(uint64_t hash, uint32_t number) {
    return (hash >> 32) << 32 | (uint64_t{number} + 1);
  }
  static uint32_t NumberIn(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }

  template <typename HashOf>
  void Double(HashOf hashOf) {
    slots_.assign(2 * slots_.size(), 0);
    const size_t mask = slots_.size() - 1;
    for (uint32_t number = 0; number < count_; ++number) {
      const uint64_t hash = hashOf(number);
      size_t at = hash & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = SlotOf(hash, number);
    }
  }

  std::vector<uint64_t> slots_;
  uint32_t count_ = 0;
};

}  // namespace analyzer
