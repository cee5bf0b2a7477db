// A hash table over the sorted lexicon that finds, in one probe or a few, the same entry the
// halving lookup finds: the one in the lowest slot that holds the form's word with its class
// letter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/search/packed_form.h"
#include "common/large_pages.h"

namespace analyzer {

class EntryIndex {
 public:
  // The index as it lies in memory, read in place: in the index's own storage, which Build
  // fills, or held elsewhere (a prepared image).
  struct Tables {
    // A bucket holds an entry number in its low half and the high half of its key's hash above
    // it, so that most keys that differ are told apart without reading the entry; 0 is an empty
    // bucket. The count is a power of two at least one and a half times the entries.
    std::span<const uint64_t> buckets;
    // Two bits of every key's hash, set in a table of eight bits an entry or more, small enough
    // for the processor's cache: most forms the search makes are in no entry, and nearly all of
    // those are told so here, without a look at the buckets. The count is a power of two.
    std::span<const uint64_t> filter;
  };

  EntryIndex() = default;
  // The views would outlive the storage of a copy.
  EntryIndex(const EntryIndex&) = delete;
  EntryIndex& operator=(const EntryIndex&) = delete;

  // Built once the lexicon is sorted, with room for every entry.
  void Build(const Lexicon& lexicon);
  // Reads tables held elsewhere, which outlive the index and in which TablesFlaw finds nothing.
  void Use(const Tables& tables);
  const Tables& InMemory() const { return tables_; }
  // The entry with the form's word and class letter in the lowest slot, or 0.
  int Find(const Lexicon& lexicon, const WordForm& form, const PackedForm& packed) const;

  // What keeps tables held elsewhere from being an index over a lexicon of so many entries that
  // the search can probe without leaving them or without end, or empty when nothing does: the
  // counts powers of two, every bucket empty or an entry's, one bucket empty at least, and no
  // more filled ones in a row than kMostFilledInARow.
  static std::string TablesFlaw(const Tables& tables, int entryCount);

 private:
  // Words of up to sixteen bytes are hashed whole; longer ones by their ends and length.
  static uint64_t Hash(const PackedForm& packed);
  void Insert(const Lexicon& lexicon, const std::vector<int32_t>& slotOf, int entry, uint64_t hash);

  Tables tables_;
  uint64_t mask_ = 0;
  uint64_t filterMask_ = 0;  // over the filter's words
  // What Build fills; empty for an index over tables held elsewhere.
  common::LargeVector<uint64_t> builtBuckets_;
  std::vector<uint64_t> builtFilter_;
};

}  // namespace analyzer
