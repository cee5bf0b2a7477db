/*
 * Fills and searches an open-addressed table of slot numbers. Build and Find must probe alike:
 * from the hash's low eleven bits, one bucket onward at a time, comparing the tag before the
 * entry. Since buckets hold slots, sorting or changing the lexicon calls for a new Build.
 */
#include "entry_index.h"

#include <cstring>

namespace analyzer {

namespace {

bool Holds(const LexEntry& entry, const WordForm& form) {
  return entry.ClassLetter() == form.signature.At(1) && entry.word == form.word;
}

uint32_t Tag(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 48) << 16;
}

}  // namespace

// Keys that Holds calls equal must hash alike, so just one byte of the signature goes in.
uint64_t EntryIndex::Hash(const PackedForm& packed) {
  uint64_t hash = (packed.head * 0x9E3779B97F4A7C15u) ^ (packed.tail * 0xC2B2AE3D27D4EB4Fu) ^
                  (static_cast<uint64_t>(packed.length) << 8) ^ (packed.signatureLow & 0xFF);
  // Products carry upward only; this brings high bits down into those that choose the bucket.
  hash ^= hash >> 29;
  return hash * 0xBF58476D1CE4E5B9u;
}

void EntryIndex::Build(const Lexicon& lexicon) {
  std::memset(buckets_, 0, sizeof buckets_);
  for (int slot = 1; slot <= lexicon.count; ++slot) {
    const LexEntry& entry = lexicon.entries[slot];
    const WordForm key{entry.word, entry.signature};
    const uint64_t hash = Hash(PackForm(key));
    // Slots go in upward, so the lowest of two equal entries holds the key.
    uint32_t bucket = hash & (kBuckets - 1);
    for (; buckets_[bucket] != 0; bucket = (bucket + 1) & (kBuckets - 1)) {
      if ((buckets_[bucket] & 0xFFFF0000u) == Tag(hash) &&
          Holds(lexicon.entries[buckets_[bucket] & 0xFFFF], key)) {
        break;
      }
    }
    // A bucket already filled here holds an equal, lower slot, which stays. Tag 0xABCD0000 with
    // slot 5 is stored as 0xABCD0005.
    if (buckets_[bucket] == 0) buckets_[bucket] = Tag(hash) | static_cast<uint32_t>(slot);
  }
}

int EntryIndex::Find(const Lexicon& lexicon, const WordForm& form, const PackedForm& packed) const {
  const uint64_t hash = Hash(packed);
  for (uint32_t bucket = hash & (kBuckets - 1); buckets_[bucket] != 0;
       bucket = (bucket + 1) & (kBuckets - 1)) {
    const uint32_t held = buckets_[bucket];
    if ((held & 0xFFFF0000u) == Tag(hash) && Holds(lexicon.entries[held & 0xFFFF], form)) {
      return static_cast<int>(held & 0xFFFF);
    }
  }
  return 0;
}

}  // namespace analyzer
