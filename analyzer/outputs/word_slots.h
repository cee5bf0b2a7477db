// Open addressing over words whose hashes are computed once and kept with them: a slot holds the
// top bits of a word's hash as a tag and a value that leads to the word (its number, or where it
// is kept), so that a slot of another word is nearly always passed without looking at that word.
// Never more than half full; the slots double as they fill.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace analyzer {

// The hash a word is found by: computed once for each word, where the word is first given.
inline uint64_t HashOfWord(std::string_view letters) {
  return std::hash<std::string_view>{}(letters);
}

// Asks for the memory at `at` ahead of its use, where the hardware can.
inline void PrefetchAt(const void* at) {
#if defined(__GNUC__)
  __builtin_prefetch(at);
#else
  (void)at;
#endif
}

class WordSlots {
 public:
  // Values below this can be entered.
  static constexpr uint64_t kValueLimit = (uint64_t{1} << 40) - 1;

  // `slots`: a power of two, from 2.
  explicit WordSlots(size_t slots) : slots_(slots, 0) {}

  // The value of the word entered with this hash that same(value) accepts; when there is none,
  // the word is entered with the value `added`, which is returned. hashOf(value) gives back an
  // entered word's hash, for when the slots double.
  template <typename Same, typename HashOf>
  uint64_t Enter(uint64_t hash, uint64_t added, Same same, HashOf hashOf) {
    if (2 * (count_ + 1) > slots_.size()) Double(hashOf);
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    for (; slots_[at] != 0; at = (at + 1) & mask) {
      if (TagIn(slots_[at]) == TagOf(hash) && same(ValueIn(slots_[at]))) return ValueIn(slots_[at]);
    }
    if (added >= kValueLimit) throw std::length_error("too many distinct words");
    slots_[at] = SlotOf(hash, added);
    ++count_;
    return added;
  }

  // Asks for the slot where the word of this hash is looked for first.
  void Prefetch(uint64_t hash) const { PrefetchAt(&slots_[hash & (slots_.size() - 1)]); }
  // Calls each(value) for the first entered word whose tag is the hash's, if there is one: the
  // word most likely the one Enter will find.
  template <typename Each>
  void WithLikelyValue(uint64_t hash, Each each) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
      if (TagIn(slots_[at]) == TagOf(hash)) return each(ValueIn(slots_[at]));
    }
  }

  // No word entered; the slots stay as many as they grew to.
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    count_ = 0;
  }

 private:
  static constexpr int kValueBits = 40;
  static uint64_t TagOf(uint64_t hash) { return hash >> kValueBits; }
  static uint64_t TagIn(uint64_t slot) { return slot >> kValueBits; }
  static uint64_t ValueIn(uint64_t slot) { return (slot & kValueLimit) - 1; }
  static uint64_t SlotOf(uint64_t hash, uint64_t value) {
    return TagOf(hash) << kValueBits | (value + 1);
  }

  template <typename HashOf>
  void Double(HashOf hashOf) {
    std::vector<uint64_t> old(2 * slots_.size(), 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const uint64_t slot : old) {
      if (slot == 0) continue;
      const uint64_t hash = hashOf(ValueIn(slot));
      size_t at = hash & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = SlotOf(hash, ValueIn(slot));
    }
  }

  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};

}  // namespace analyzer
