#include "seen_entries.h"

#include <algorithm>

namespace analyzer {

void SeenEntries::NewRun() {
  // The stamps go round after four thousand million runs: then the table is emptied for real.
  if (++run_ == 0) {
    std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
    run_ = 1;
  }
  count_ = 0;
}

bool SeenEntries::Add(int entry) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(entry) * 0x9E3779B1u & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.run != run_) {
      slot = {entry, run_};
      ++count_;
      return true;
    }
    if (slot.entry == entry) return false;
  }
}

void SeenEntries::Grow() {
  std::vector<Slot> old(2 * slots_.size(), Slot{0, 0});
  old.swap(slots_);
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.run == run_) Add(slot.entry);
  }
}

}  // namespace analyzer
