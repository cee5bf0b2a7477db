/*
 * Finds a lexicon entry by word and class letter in a hash table with linear probing, behind a
 * filter that turns away absent keys early. Build fills the index's own storage and Use takes
 * tables held elsewhere; either one sets the spans and masks that Find relies on, so it must come
 * before a lookup. TablesFlaw tests beforehand what Find assumes of such tables.
 */
#include "analyzer/search/entry_index.h"

#include <algorithm>
#include <bit>
#include <string>

#include "analyzer/search/open_addressing.h"
#include "common/hash_mix.h"

namespace analyzer {

namespace {

bool Holds(const LexEntry& entry, const WordForm& form) {
  return entry.classLetter == form.signature.At(1) && entry.word == form.word;
}

WordForm KeyOf(const LexEntry& entry) {
  return {entry.word, Signature(std::string_view(&entry.classLetter, 1))};
}

// The filter's two bits of a hash, both in one word of the filter (so that a look costs one
// load), chosen by bits apart from those that choose a bucket.
uint64_t FilterBits(uint64_t hash) {
  // Bits 52 to 57 and 58 to 63 of the hash each give a position from 0 to 63; when they agree,
  // just one bit is set.
  return uint64_t{1} << (hash >> 52 & 63) | uint64_t{1} << (hash >> 58);
}
size_t FilterWord(uint64_t hash, uint64_t mask) {
  return static_cast<size_t>(hash >> 20 & mask);
}

uint64_t Tag(uint64_t hash) {
  return hash & 0xFFFFFFFF00000000u;
}

int EntryOf(uint64_t bucket) {
  return static_cast<int>(bucket & 0xFFFFFFFFu);
}

}  // namespace

// One byte of the signature goes in, because an entry's key has only its class letter there and a
// form with further positions must still hash alike.
uint64_t EntryIndex::Hash(const PackedForm& packed) {
  return common::MixBits(packed.head ^ (packed.tail * common::kGoldenGamma) ^
                         (static_cast<uint64_t>(packed.length) << 8) ^
                         (packed.signatureLow & 0xFF));
}

void EntryIndex::Build(const Lexicon& lexicon) {
  const int count = lexicon.Count();
  const auto entries = static_cast<size_t>(count);
  // More buckets than entries leaves one empty at least, which ends every probe. For 100 entries,
  // 100 + 50 + 1 = 151 rounds up to 256 buckets; an empty lexicon gets one.
  builtBuckets_.assign(std::bit_ceil(entries + entries / 2 + 1), 0);
  mask_ = builtBuckets_.size() - 1;
  builtFilter_.assign(std::bit_ceil(entries / 8 + 1), 0);
  filterMask_ = builtFilter_.size() - 1;
  std::vector<int32_t> slotOf(entries + 1);
  for (int slot = 1; slot <= count; ++slot) slotOf[lexicon.bySlot[slot]] = slot;
  // The entries go in a batch at a time: their buckets, all over the table, are fetched first.
  constexpr int kBatch = 16;
  uint64_t hashes[kBatch];
  for (int first = 1; first <= count; first += kBatch) {
    const int batch = std::min(kBatch, count - first + 1);
    for (int b = 0; b < batch; ++b) {
      hashes[b] = Hash(PackForm(KeyOf(lexicon.entries[first + b])));
      __builtin_prefetch(&builtBuckets_[hashes[b] & mask_]);
    }
    for (int b = 0; b < batch; ++b) Insert(lexicon, slotOf, first + b, hashes[b]);
  }
  tables_ = {builtBuckets_, builtFilter_};
}

void EntryIndex::Use(const Tables& tables) {
  tables_ = tables;
  mask_ = tables.buckets.size() - 1;
  filterMask_ = tables.filter.size() - 1;
}

std::string EntryIndex::TablesFlaw(const Tables& tables, int entryCount) {
  // A size of zero fails here too; Use needs a power of two for size - 1 to serve as a mask.
  if (!std::has_single_bit(tables.buckets.size()) || !std::has_single_bit(tables.filter.size())) {
    return "its entry index has a table whose size is no power of two";
  }
  // Without a branch, for the processor to take many buckets at once: entry 0 wraps around.
  const auto entries = static_cast<uint64_t>(entryCount);
  uint64_t empty = 0, outside = 0;
  for (const uint64_t bucket : tables.buckets) {
    empty += bucket == 0;
    // With 3 entries, numbers 1 to 3 become 0 to 2 and pass, while 4 becomes 3 and is outside.
    outside |= uint64_t{bucket != 0} & uint64_t{(bucket & 0xFFFFFFFFu) - 1 >= entries};
  }
  if (outside != 0) return "its entry index names an entry it does not hold";
  if (empty == 0) return "its entry index has no empty bucket";
  if (LongestFilledRun(tables.buckets, [](uint64_t bucket) { return bucket != 0; }) >
      kMostFilledInARow) {
    return "its entry index has more filled buckets in a row than a lookup may probe";
  }
  return {};
}

void EntryIndex::Insert(const Lexicon& lexicon, const std::vector<int32_t>& slotOf, int entry,
                        uint64_t hash) {
  builtFilter_[FilterWord(hash, filterMask_)] |= FilterBits(hash);
  // Of two entries with the same key, the one in the lower slot holds it.
  const WordForm key = KeyOf(lexicon.entries[entry]);
  uint64_t bucket = hash & mask_;
  for (; builtBuckets_[bucket] != 0; bucket = (bucket + 1) & mask_) {
    const uint64_t held = builtBuckets_[bucket];
    if (Tag(held) == Tag(hash) && Holds(lexicon.entries[EntryOf(held)], key)) {
      // The lower slot wins whichever entry comes first; otherwise the new entry overwrites this
      // bucket, so a key never fills two.
      if (slotOf[EntryOf(held)] < slotOf[entry]) return;
      break;
    }
  }
  // Entry numbers start at 1, so a filled bucket is never 0 even when its tag is.
  builtBuckets_[bucket] = Tag(hash) | static_cast<uint64_t>(entry);
}

int EntryIndex::Find(const Lexicon& lexicon, const WordForm& form, const PackedForm& packed) const {
  const uint64_t hash = Hash(packed);
  const uint64_t bits = FilterBits(hash);
  const uint64_t* const buckets = tables_.buckets.data();
  // A missing bit proves the key absent; both set may come from other keys, so the buckets decide.
  if ((tables_.filter[FilterWord(hash, filterMask_)] & bits) != bits) return 0;
  for (uint64_t bucket = hash & mask_; buckets[bucket] != 0; bucket = (bucket + 1) & mask_) {
    const uint64_t held = buckets[bucket];
    if (Tag(held) == Tag(hash) && Holds(lexicon.entries[EntryOf(held)], form)) return EntryOf(held);
  }
  return 0;
}

}  // namespace analyzer
