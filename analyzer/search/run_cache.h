// A run of the search depends on nothing but the form it begins with: the depth and the seen
// entries start afresh, and the lexicon and the rules do not change. So what a run wrote and which
// entries it reached, by which rules, can be kept for its form and given again the next time a
// run begins with the same form, which in a text is most of the time. Runs are kept one after
// another in a store of a fixed number of bytes, each in as many as it needs, and found by an open
// hash table of their forms; when the store is full, everything kept is forgotten and keeping
// begins again, so the memory stays within the bound for a text of any size, and pages that no run
// has reached are never touched. Several searches at once share one more store besides their own,
// which any of them fills and all of them read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "analyzer/search/packed_form.h"
#include "analyzer/search/word_result.h"
#include "analyzer/text/word_form.h"
#include "common/large_pages.h"

namespace analyzer {

// What a run did, when it did little enough to be kept: the forms it searched, the entries it
// reached with the rules that led to each, and what it wrote. The header stands before its
// variable parts, which follow it in the store: entries, rule numbers, where each entry's rules
// end, then the form's word and signature, the outfile's bytes and the console's.
struct RunRecord {
  int64_t forms;
  uint16_t outfileLength, consoleLength;
  uint8_t wordLength, signatureLength, reachedCount, ruleCount;

  std::span<const int32_t> Entries() const { return {EntriesAt(), reachedCount}; }
  std::string_view Outfile() const {
    return {BytesAt() + wordLength + signatureLength, outfileLength};
  }
  std::string_view Console() const { return {Outfile().data() + outfileLength, consoleLength}; }
  bool Holds(const WordForm& form) const {
    return form.word.View() == std::string_view(BytesAt(), wordLength) &&
           form.signature.View() == std::string_view(BytesAt() + wordLength, signatureLength);
  }
  // The same for the form whose packed ends are `packed`.
  bool Holds(const WordForm& form, const PackedForm& packed) const;
  // The entries, each with the rules that led to it, as the run reached them.
  void GiveReached(ReachedEntries& reached) const;

  // The bytes a record with these parts takes, a multiple of eight.
  static size_t SizeFor(const WordForm& form, std::string_view outfile, std::string_view console,
                        const ReachedEntries& reached);
  // Writes a record of SizeFor's bytes at `place`.
  static RunRecord* WriteAt(char* place, const WordForm& form, int64_t forms,
                            std::string_view outfile, std::string_view console,
                            const ReachedEntries& reached);

 private:
  int32_t* EntriesAt() { return reinterpret_cast<int32_t*>(this + 1); }
  const int32_t* EntriesAt() const { return reinterpret_cast<const int32_t*>(this + 1); }
  const int32_t* RulesAt() const { return EntriesAt() + reachedCount; }
  const uint8_t* EndsAt() const { return reinterpret_cast<const uint8_t*>(RulesAt() + ruleCount); }
  const char* BytesAt() const { return reinterpret_cast<const char*>(EndsAt() + reachedCount); }
};

class RunCache {
 public:
  // The bytes of one search's store when `searches` search a text of `textBytes` (0: not known)
  // at once: a share of a bound for all of them together, within a bound for one, never more than
  // a thirty-second of the machine's memory, and no more than a text of that size can fill.
  static size_t BytesFor(int searches, size_t textBytes);
  // The bytes of the store that several searches share, within the same bounds of the memory and
  // of the text.
  static size_t SharedBytes(size_t textBytes);

  // Starts empty; a store of `bytes` (at least 4 KiB), and a table of forms for as many records of
  // the smallest size as it holds.
  explicit RunCache(size_t bytes);
  // The record kept for the form whose packed ends are `packed`, or none.
  const RunRecord* Find(const WordForm& form, const PackedForm& packed) const;
  // Keeps a finished run that searched `forms` forms; returns false, keeping nothing, when it did
  // too much to be kept.
  bool Keep(const WordForm& form, const PackedForm& packed, int64_t forms, std::string_view outfile,
            std::string_view console, const ReachedEntries& reached);

 private:
  void Forget();

  // A slot holds the high half of a form's hash above the eighth of its record's place. Until
  // the first run is kept, the table is one empty slot, so that a cache which never keeps (beside
  // a shared one with room) never touches the pages of its table.
  common::LargeVector<uint64_t> slots_;
  uint64_t mask_;
  size_t tableSlots_;
  size_t kept_ = 0;  // records, at most half the slots
  std::unique_ptr<char[], common::LargeBlockFree> store_;
  size_t storeBytes_;
  size_t used_ = 0;
};

// Runs kept for every search of a job at once: any search keeps a run here while the store
// has room, and every search finds what any of them kept. A full store keeps no more (each
// search's own cache takes the rest) and forgets nothing, and a record once kept never changes,
// so the searches read it without a lock. A search takes the store in parts, and slots of the
// table in batches, that it then fills alone: what every search writes to the lines that all of
// them read is the one slot of each run it keeps, so that searches which find what is kept do
// not wait on one another.
class SharedRunCache {
 public:
  // One search's part of the store and of the table's slots, which it fills alone; empty at
  // first. Each search keeps through its own.
  class Lease {
    friend SharedRunCache;
    size_t next_ = 0, end_ = 0;
    size_t recordsLeft_ = 0;
  };

  // A store of `bytes` (at least 4 KiB) and a table of forms as for RunCache.
  explicit SharedRunCache(size_t bytes);
  // As RunCache's, from any thread.
  const RunRecord* Find(const WordForm& form, const PackedForm& packed) const;
  // As RunCache's, from the thread that owns `lease`; false too once the store or the table is
  // full. Two searches that keep the same form at once keep it twice, alike.
  bool Keep(Lease& lease, const WordForm& form, const PackedForm& packed, int64_t forms,
            std::string_view outfile, std::string_view console, const ReachedEntries& reached);

 private:
  // Whether the lease holds `bytes` and a slot, taking another part or batch where it does not.
  bool Reserve(Lease& lease, size_t bytes);

  // Read by every search and never written once made.
  alignas(64) common::LargeVector<std::atomic<uint64_t>> slots_;
  uint64_t mask_;
  size_t mostRecords_;  // half the slots
  std::unique_ptr<char[], common::LargeBlockFree> store_;
  size_t storeBytes_;
  size_t partBytes_;
  size_t recordBatch_;
  // Written only when a search takes a part or a batch; past their bounds once one did not fit.
  alignas(64) std::atomic<size_t> takenBytes_ = 0;
  std::atomic<size_t> takenRecords_ = 0;
};

}  // namespace analyzer
