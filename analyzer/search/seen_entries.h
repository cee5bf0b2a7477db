// The entries a run has hit so far (the run's SeenList): a small table that stamps each entry
// with its run, so that a new run starts empty at no cost, and that grows for a run that hits
// many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/hash_mix.h"

namespace analyzer {

class SeenEntries {
 public:
  SeenEntries() : slots_(64) {}
  void NewRun();
  // Adds the entry to the run's; false when the run had it already.
  bool Add(int entry) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = common::MixBits(static_cast<uint64_t>(entry)) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.run != run_) {
        slot = {entry, run_};
        ++count_;
        return true;
      }
      if (slot.entry == entry) return false;
    }
  }

 private:
  struct Slot {
    int32_t entry;
    uint32_t run;
  };
  void Grow();

  std::vector<Slot> slots_;
  uint32_t run_ = 0;
  size_t count_ = 0;
};

}  // namespace analyzer
