#include "entry_index.h"

#include <cstring>

namespace analyzer {

namespace {

bool Holds(const LexEntry& entry, const WordForm& form) {
  return entry.ClassLetter() == form.signature.At(1) && entry.word == form.word;
}

}  // namespace

uint32_t EntryIndex::Hash(std::string_view word, char classLetter) {
  uint32_t hash = 2166136261u ^ static_cast<unsigned char>(classLetter);
  for (char byte : word) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
  return hash ^ (hash >> 15);
}

void EntryIndex::Build(const Lexicon& lexicon, bool hashing) {
  hashing_ = hashing;
  std::memset(slots_, 0, sizeof slots_);
  for (int slot = 1; slot <= lexicon.count; ++slot) {
    const LexEntry& entry = lexicon.entries[slot];
    const WordForm key{entry.word, entry.signature};
    // Slots go in upward, so the lowest of two equal entries holds the key.
    uint32_t bucket = Hash(entry.word.View(), entry.ClassLetter()) & (kBuckets - 1);
    for (; slots_[bucket] != 0; bucket = (bucket + 1) & (kBuckets - 1)) {
      if (Holds(lexicon.entries[slots_[bucket]], key)) break;
    }
    if (slots_[bucket] == 0) slots_[bucket] = static_cast<uint16_t>(slot);
  }
}

int EntryIndex::Find(const Lexicon& lexicon, const WordForm& form) const {
  if (!hashing_) return FindEntry(lexicon, form);
  uint32_t bucket = Hash(form.word.View(), form.signature.At(1)) & (kBuckets - 1);
  for (; slots_[bucket] != 0; bucket = (bucket + 1) & (kBuckets - 1)) {
    if (Holds(lexicon.entries[slots_[bucket]], form)) return slots_[bucket];
  }
  return 0;
}

}  // namespace analyzer
