// A hash table over the sorted lexicon that finds, in one probe or a few, the same entry the
// halving lookup finds: the one in the lowest slot that holds the form's word with its class
// letter.
#pragma once

#include <cstdint>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/search/packed_form.h"
#include "common/large_pages.h"

namespace analyzer {

class EntryIndex {
 public:
  // Built once the lexicon is sorted, with room for every entry.
  void Build(const Lexicon& lexicon);
  // The entry with the form's word and class letter in the lowest slot, or 0.
  int Find(const Lexicon& lexicon, const WordForm& form, const PackedForm& packed) const;

 private:
  // Words of up to sixteen bytes are hashed whole; longer ones by their ends and length.
  static uint64_t Hash(const PackedForm& packed);
  void Insert(const Lexicon& lexicon, const std::vector<int32_t>& slotOf, int entry, uint64_t hash);

  // A bucket holds an entry number in its low half and the high half of its key's hash above it, so
  // that most keys that differ are told apart without reading the entry; 0 is an empty bucket. The
  // count is a power of two at least one and a half times the entries.
  common::LargeVector<uint64_t> buckets_;
  uint64_t mask_ = 0;
  // Two bits of every key's hash, set in a table of eight bits an entry or more, small enough
  // for the processor's cache: most forms the search makes are in no entry, and nearly all of
  // those are told so here, without a look at the buckets.
  std::vector<uint64_t> filter_;
  uint64_t filterMask_ = 0;  // over its words
};

}  // namespace analyzer
