#include "analyzer/search/run_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "common/hash_mix.h"
#include "common/system_calls.h"

namespace analyzer {

namespace {

// A store this large holds the runs of a large vocabulary (a run of the imported dictionary
// keeps about 150 bytes); the searches of one analysis keep within the larger bound, and when
// there are several, they share one more store, where the common words of the text are kept once.
constexpr size_t kOneSearchBytes = size_t{12} << 20;
constexpr size_t kAllSearchesBytes = size_t{64} << 20;
constexpr size_t kSharedBytes = size_t{24} << 20;
constexpr size_t kFewestBytes = size_t{1} << 20;
constexpr size_t kSmallestStore = 4096;
// The store full takes at most this share of the machine's memory.
constexpr size_t kMemoryShare = 32;
// A text keeps at most this many bytes of runs for each of its bytes, nearly always far fewer: a
// small text gets a small table of slots.
constexpr size_t kStoreBytesPerTextByte = 64;
// The table has a slot for every so many bytes of the store; a text whose runs keep fewer bytes
// than this each fills the table before the store.
constexpr size_t kBytesPerSlot = 64;
// A search takes the shared store in parts of about this share of it, within bounds, and the
// table's slots in batches of as many as a part holds at the table's fullest: few enough that
// taking them is rare, small enough that the parts left unfilled at the end waste little.
constexpr size_t kSharedParts = 64;
constexpr size_t kFewestPartBytes = 256;
constexpr size_t kMostPartBytes = size_t{64} << 10;

size_t SpareBytes() {
  return std::max(kFewestBytes, common::sys::PhysicalMemory() / kMemoryShare);
}
size_t BytesATextFills(size_t textBytes) {
  if (textBytes == 0 || textBytes > SIZE_MAX / kStoreBytesPerTextByte) return SIZE_MAX;
  return textBytes * kStoreBytesPerTextByte;
}

size_t RoundedUp(size_t bytes) {
  return (bytes + 7) & ~size_t{7};
}

size_t StoreBytes(size_t bytes) {
  return std::max(bytes, kSmallestStore) & ~size_t{7};
}
size_t SlotsFor(size_t storeBytes) {
  return std::bit_ceil(storeBytes / kBytesPerSlot);
}
char* UntouchedStore(size_t bytes) {
  return static_cast<char*>(common::LargeBlock(bytes));
}

// Never 0 in its high half, which marks an empty slot of a table.
inline uint64_t Hash(const PackedForm& packed) {
  const uint64_t hash = common::MixBits(packed.head ^ (packed.tail * common::kGoldenGamma) ^
                                        (packed.signatureLow * 0xC2B2AE3D27D4EB4Fu) ^
                                        (static_cast<uint64_t>(packed.signatureHigh) << 40) ^
                                        static_cast<uint64_t>(packed.length));
  return hash | (uint64_t{1} << 63);
}

// A slot holds the high half of a form's hash above the eighth of its record's place.
constexpr uint64_t kTagBits = 0xFFFFFFFF00000000u;
uint64_t SlotFor(uint64_t hash, size_t place) {
  return (hash & kTagBits) | (place / 8);
}

// The record of the form in a table whose slots `load` reads, or none.
template <typename LoadSlot>
const RunRecord* FindIn(LoadSlot load, uint64_t mask, const char* store, const WordForm& form,
                        const PackedForm& packed) {
  const uint64_t hash = Hash(packed);
  for (uint64_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t held = load(slot);
    if (held == 0) return nullptr;
    if ((held & kTagBits) != (hash & kTagBits)) continue;
    const auto* record = reinterpret_cast<const RunRecord*>(store + (held & ~kTagBits) * 8);
    if (record->Holds(form, packed)) return record;
  }
}

// Whether a run's parts fit a record's fields.
bool Fits(std::string_view outfile, std::string_view console, const ReachedEntries& reached) {
  return outfile.size() <= UINT16_MAX && console.size() <= UINT16_MAX &&
         reached.Count() <= UINT8_MAX && reached.AllRules().size() <= UINT8_MAX;
}

// Takes `amount` of what `taken` counts up to `bound`, giving where it begins, or none once it
// does not fit; the relaxed look first spares a write to the shared line once the bound is passed.
std::optional<size_t> TakeUpTo(std::atomic<size_t>& taken, size_t amount, size_t bound) {
  if (taken.load(std::memory_order_relaxed) + amount > bound) return std::nullopt;
  const size_t begin = taken.fetch_add(amount, std::memory_order_relaxed);
  if (begin + amount > bound) return std::nullopt;
  return begin;
}

}  // namespace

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

bool RunRecord::Holds(const WordForm& form, const PackedForm& packed) const {
  if (wordLength != packed.length || signatureLength != form.signature.Length()) return false;
  // A word of up to sixteen bytes with a signature of ten positions, most forms, is all in its
  // packed ends and signature, which the record's bytes are packed to without a call: eight bytes
  // may be read from the word's, since its signature follows it.
  if (wordLength > 2 * kPackedEndBytes || signatureLength != kSignaturePositions) {
    return Holds(form);
  }
  const char* const word = BytesAt();
  uint64_t head, tail, signatureLow;
  uint16_t signatureHigh;
  PackWordEnds(word, wordLength, head, tail);
  std::memcpy(&signatureLow, word + wordLength, sizeof signatureLow);
  std::memcpy(&signatureHigh, word + wordLength + sizeof signatureLow, sizeof signatureHigh);
  return head == packed.head && tail == packed.tail && signatureLow == packed.signatureLow &&
         signatureHigh == packed.signatureHigh;
}

void RunRecord::GiveReached(ReachedEntries& reached) const {
  const uint8_t* const ends = EndsAt();
  for (int i = 0, begin = 0; i < reachedCount; begin = ends[i++]) {
    reached.Add(EntriesAt()[i], {RulesAt() + begin, static_cast<size_t>(ends[i] - begin)});
  }
}

size_t RunCache::BytesFor(int searches, size_t textBytes) {
  const size_t share = kAllSearchesBytes / static_cast<size_t>(std::max(searches, 1));
  return std::min(
      {kOneSearchBytes, std::max(kFewestBytes, share), SpareBytes(), BytesATextFills(textBytes)});
}

size_t RunCache::SharedBytes(size_t textBytes) {
  return std::min({kSharedBytes, SpareBytes(), BytesATextFills(textBytes)});
}

RunCache::RunCache(size_t bytes)
    : slots_(1, 0),
      mask_(0),
      tableSlots_(SlotsFor(StoreBytes(bytes))),
      store_(UntouchedStore(StoreBytes(bytes)), {StoreBytes(bytes)}),
      storeBytes_(StoreBytes(bytes)) {}

const RunRecord* RunCache::Find(const WordForm& form, const PackedForm& packed) const {
  return FindIn([this](uint64_t slot) { return slots_[slot]; }, mask_, store_.get(), form, packed);
}

bool RunCache::Keep(const WordForm& form, const PackedForm& packed, int64_t forms,
                    std::string_view outfile, std::string_view console,
                    const ReachedEntries& reached) {
  const size_t bytes = RunRecord::SizeFor(form, outfile, console, reached);
  if (!Fits(outfile, console, reached) || bytes > storeBytes_) return false;
  if (slots_.size() < tableSlots_) {
    slots_.assign(tableSlots_, 0);
    mask_ = tableSlots_ - 1;
  }
  if (used_ + bytes > storeBytes_ || kept_ + 1 > (mask_ + 1) / 2) Forget();
  const uint64_t hash = Hash(packed);
  uint64_t slot = hash & mask_;
  while (slots_[slot] != 0) slot = (slot + 1) & mask_;
  RunRecord::WriteAt(store_.get() + used_, form, forms, outfile, console, reached);
  slots_[slot] = SlotFor(hash, used_);
  used_ += bytes;
  ++kept_;
  return true;
}

void RunCache::Forget() {
  std::ranges::fill(slots_, 0);
  used_ = 0;
  kept_ = 0;
}

SharedRunCache::SharedRunCache(size_t bytes)
    : slots_(SlotsFor(StoreBytes(bytes))),
      mask_(slots_.size() - 1),
      mostRecords_(slots_.size() / 2),
      store_(UntouchedStore(StoreBytes(bytes)), {StoreBytes(bytes)}),
      storeBytes_(StoreBytes(bytes)),
      partBytes_(
          RoundedUp(std::clamp(storeBytes_ / kSharedParts, kFewestPartBytes, kMostPartBytes))),
      recordBatch_(std::max(size_t{1}, partBytes_ / (2 * kBytesPerSlot))) {}

const RunRecord* SharedRunCache::Find(const WordForm& form, const PackedForm& packed) const {
  // The acquiring load sees the record whole that the slot's release published.
  return FindIn([this](uint64_t slot) { return slots_[slot].load(std::memory_order_acquire); },
                mask_, store_.get(), form, packed);
}

bool SharedRunCache::Keep(Lease& lease, const WordForm& form, const PackedForm& packed,
                          int64_t forms, std::string_view outfile, std::string_view console,
                          const ReachedEntries& reached) {
  const size_t bytes = RunRecord::SizeFor(form, outfile, console, reached);
  if (!Fits(outfile, console, reached) || bytes > storeBytes_ || !Reserve(lease, bytes)) {
    return false;
  }
  const size_t place = lease.next_;
  lease.next_ += bytes;
  --lease.recordsLeft_;
  RunRecord::WriteAt(store_.get() + place, form, forms, outfile, console, reached);
  const uint64_t hash = Hash(packed);
  for (uint64_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    uint64_t empty = 0;
    if (slots_[slot].compare_exchange_strong(empty, SlotFor(hash, place), std::memory_order_release,
                                             std::memory_order_relaxed)) {
      return true;
    }
  }
}

bool SharedRunCache::Reserve(Lease& lease, size_t bytes) {
  if (lease.end_ - lease.next_ < bytes) {
    const size_t part = std::max(partBytes_, bytes);
    const std::optional<size_t> begin = TakeUpTo(takenBytes_, part, storeBytes_);
    if (!begin) return false;
    lease.next_ = *begin;
    lease.end_ = *begin + part;
  }
  if (lease.recordsLeft_ == 0) {
    if (!TakeUpTo(takenRecords_, recordBatch_, mostRecords_)) return false;
    lease.recordsLeft_ = recordBatch_;
  }
  return true;
}

}  // namespace analyzer
