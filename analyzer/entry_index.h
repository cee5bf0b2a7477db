// A hash table over the sorted lexicon that finds, in one probe or a few, the same entry the
// halving lookup finds: the lowest slot that holds the form's word with its class letter.
#pragma once

#include <cstdint>

#include "lexicon.h"
#include "packed_form.h"

namespace analyzer {

class EntryIndex {
 public:
  // Built once the lexicon is sorted.
  void Build(const Lexicon& lexicon);
  // The slot of the entry with the form's word and class letter, or 0.
  int Find(const Lexicon& lexicon, const WordForm& form, const PackedForm& packed) const;

 private:
  static constexpr int kBuckets = 2048;  // a power of two, over three times the capacity
  // Words of up to sixteen bytes are hashed whole; longer ones by their ends and length.
  static uint64_t Hash(const PackedForm& packed);

  // A bucket holds a slot in its low half and the high half of its key's hash above it, so that
  // most keys that differ are told apart without reading the entry; 0 is an empty bucket.
  uint32_t buckets_[kBuckets];
};

}  // namespace analyzer
