/*
 * Remembers finished runs by the form they began with, in one block of memory filled from front to
 * back. A table of 64-bit slots leads to the records: the upper half of a slot holds bits of the
 * form's hash, the lower half the record's offset in units of 8 bytes. Find probes the table from
 * the form's slot, and Keep appends a record and takes the first free slot on the same path. No
 * single record is ever removed: when the block or half the table is full, everything is forgotten
 * and filling starts again at the front.
 */
#include "run_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "system_calls.h"

namespace analyzer {

namespace {

// A store this large holds the runs of a large vocabulary (a run of the imported dictionary
// keeps about 150 bytes); all searches together keep within the larger bound.
constexpr size_t kOneSearchBytes = size_t{12} << 20;
constexpr size_t kAllSearchesBytes = size_t{96} << 20;
constexpr size_t kFewestBytes = size_t{1} << 20;
constexpr size_t kSmallestStore = 4096;
// The store full takes at most this share of the machine's memory.
constexpr size_t kMemoryShare = 32;
// The table has a slot for every so many bytes of the store; a text whose runs keep fewer bytes
// than this each fills the table before the store.
constexpr size_t kBytesPerSlot = 64;

// Keeps record sizes at multiples of 8, so that offsets divide by 8 exactly and the next record is
// aligned: 13 becomes 16, and 16 stays 16.
size_t RoundedUp(size_t bytes) {
  return (bytes + 7) & ~size_t{7};
}

}  // namespace

// Must count exactly what WriteAt lays down: four bytes for each entry and each rule, one for each
// entry's rule end, then the texts.
size_t RunRecord::SizeFor(const WordForm& form, std::string_view outfile, std::string_view console,
                          const ReachedEntries& reached) {
  const size_t numbers = static_cast<size_t>(reached.Count()) + reached.AllRules().size();
  return RoundedUp(sizeof(RunRecord) + numbers * sizeof(int32_t) +
                   static_cast<size_t>(reached.Count()) + static_cast<size_t>(form.word.Length()) +
                   static_cast<size_t>(form.signature.Length()) + outfile.size() + console.size());
}

RunRecord* RunRecord::WriteAt(char* place, const WordForm& form, int64_t forms,
                              std::string_view outfile, std::string_view console,
                              const ReachedEntries& reached) {
  auto* record =
      new (place) RunRecord{.forms = forms,
                            .outfileLength = static_cast<uint16_t>(outfile.size()),
                            .consoleLength = static_cast<uint16_t>(console.size()),
                            .wordLength = static_cast<uint8_t>(form.word.Length()),
                            .signatureLength = static_cast<uint8_t>(form.signature.Length()),
                            .reachedCount = static_cast<uint8_t>(reached.Count()),
                            .ruleCount = static_cast<uint8_t>(reached.AllRules().size())};
  // The four-byte numbers come before the single bytes, so they stay aligned without padding. The
  // lengths in the record are narrowed, so Keep checks its limits before it writes.
  int32_t* entries = record->EntriesAt();
  for (int i = 0; i < reached.Count(); ++i) entries[i] = reached.Entry(i);
  int32_t* const rules = entries + reached.Count();
  std::ranges::copy(reached.AllRules(), rules);
  auto* ends = reinterpret_cast<uint8_t*>(rules + reached.AllRules().size());
  for (int i = 0; i < reached.Count(); ++i) ends[i] = static_cast<uint8_t>(reached.RulesEnd(i));
  char* bytes = reinterpret_cast<char*>(ends + reached.Count());
  for (std::string_view part : {form.word.View(), form.signature.View(), outfile, console}) {
    bytes = std::copy(part.begin(), part.end(), bytes);
  }
  return record;
}

void RunRecord::GiveReached(ReachedEntries& reached) const {
  const uint8_t* const ends = EndsAt();
  // An entry's rules begin where those of the entry before end. With ends 2, 2, 5 the first entry
  // gets rules 0 and 1, the second none, the third rules 2 to 4.
  for (int i = 0, begin = 0; i < reachedCount; begin = ends[i++]) {
    reached.Add(EntriesAt()[i], {RulesAt() + begin, static_cast<size_t>(ends[i] - begin)});
  }
}

size_t RunCache::BytesFor(int searches) {
  const size_t share = kAllSearchesBytes / static_cast<size_t>(std::max(searches, 1));
  const size_t spare = common::sys::PhysicalMemory() / kMemoryShare;
  // With ample memory, 16 searches get 96 / 16 = 6 MiB each, while 4 are held to 12 MiB. Neither
  // the share nor scarce memory brings a store below 1 MiB.
  return std::min({kOneSearchBytes, std::max(kFewestBytes, share), std::max(kFewestBytes, spare)});
}

RunCache::RunCache(size_t bytes) : storeBytes_(std::max(bytes, kSmallestStore) & ~size_t{7}) {
  // The mask works only with a power of two: 12 MiB gives 196608, rounded up to 262144 slots.
  const size_t slots = std::bit_ceil(storeBytes_ / kBytesPerSlot);
  slots_.assign(slots, 0);
  mask_ = slots - 1;
  // Untouched until runs are kept in it.
  store_ = {static_cast<char*>(common::LargeBlock(storeBytes_)), {storeBytes_}};
}

uint64_t RunCache::Hash(const PackedForm& packed) {
  uint64_t hash = (packed.head * 0x9E3779B97F4A7C15u) ^ (packed.tail * 0xC2B2AE3D27D4EB4Fu) ^
                  (packed.signatureLow * 0x165667B19E3779F9u) ^
                  (static_cast<uint64_t>(packed.signatureHigh) << 40) ^
                  static_cast<uint64_t>(packed.length);
  hash ^= hash >> 31;
  hash *= 0xBF58476D1CE4E5B9u;
  hash ^= hash >> 29;
  // The top bit keeps a used slot from being 0, even for the record at offset 0.
  return hash | (uint64_t{1} << 63);
}

const RunRecord* RunCache::Find(const WordForm& form, const PackedForm& packed) const {
  const uint64_t hash = Hash(packed);
  const uint64_t tag = hash & 0xFFFFFFFF00000000u;
  // Ends because Keep leaves at least half the slots empty.
  for (uint64_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    const uint64_t held = slots_[slot];
    if (held == 0) return nullptr;
    if ((held & 0xFFFFFFFF00000000u) != tag) continue;
    const auto* record =
        reinterpret_cast<const RunRecord*>(store_.get() + (held & 0xFFFFFFFFu) * 8);
    // Different forms can share a tag, so the form itself decides. The record is good until a
    // later Keep starts the store over.
    if (record->Holds(form)) return record;
  }
}

bool RunCache::Keep(const WordForm& form, const PackedForm& packed, int64_t forms,
                    std::string_view outfile, std::string_view console,
                    const ReachedEntries& reached) {
  const size_t bytes = RunRecord::SizeFor(form, outfile, console, reached);
  // Refused before anything is forgotten, so a run too large to keep costs no other run its
  // record.
  if (outfile.size() > UINT16_MAX || console.size() > UINT16_MAX || reached.Count() > UINT8_MAX ||
      reached.AllRules().size() > UINT8_MAX || bytes > storeBytes_) {
    return false;
  }
  // Must come before the probe, since it empties the slots. A store of 4096 bytes has 64 slots, so
  // the 33rd record starts it over.
  if (used_ + bytes > storeBytes_ || kept_ + 1 > (mask_ + 1) / 2) Forget();
  const uint64_t hash = Hash(packed);
  uint64_t slot = hash & mask_;
  while (slots_[slot] != 0) slot = (slot + 1) & mask_;
  RunRecord::WriteAt(store_.get() + used_, form, forms, outfile, console, reached);
  slots_[slot] = (hash & 0xFFFFFFFF00000000u) | (used_ / 8);
  used_ += bytes;
  ++kept_;
  return true;
}

// The records' bytes stay as they are; with no slot leading to them, new records simply overwrite
// them.
void RunCache::Forget() {
  std::ranges::fill(slots_, 0);
  used_ = 0;
  kept_ = 0;
}

}  // namespace analyzer
