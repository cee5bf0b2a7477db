#include "analyzer/search/seen_entries.h"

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

void SeenEntries::Grow() {
  std::vector<Slot> old(2 * slots_.size(), Slot{0, 0});
  old.swap(slots_);
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.run == run_) Add(slot.entry);
  }
}

}  // namespace analyzer
