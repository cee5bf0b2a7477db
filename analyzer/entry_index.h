// A hash table over the sorted lexicon that finds, in one probe or a few, the same entry the
// halving lookup finds: the lowest slot that holds the form's word with its class letter.
#pragma once

#include <cstdint>

#include "lexicon.h"

namespace analyzer {

class EntryIndex {
 public:
  // Built once the lexicon is sorted. With `hashing` off, Find is the halving lookup itself.
  void Build(const Lexicon& lexicon, bool hashing = true);
  // The slot of the entry with the form's word and class letter, or 0.
  int Find(const Lexicon& lexicon, const WordForm& form) const;

 private:
  static constexpr int kBuckets = 2048;  // a power of two, over three times the capacity
  static uint32_t Hash(std::string_view word, char classLetter);

  bool hashing_ = false;
  uint16_t slots_[kBuckets];  // 0: empty
};

}  // namespace analyzer
