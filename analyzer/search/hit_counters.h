// The two ways the searches count the entries they reach: straight into the lexicon's counters,
// for a search that works alone, or into a log, for one of several, whose hits count only once
// everything before its stretch is written out.
#pragma once

#include <cstdint>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/search/derivation.h"

namespace analyzer {

// Counts each reach a few reaches later, its counter's line fetched in the meantime: the
// counters lie all over the lexicon's memory, and a count that waits for its line holds the
// search up. Every count is in the lexicon once the counter is gone, however its scope ends.
class LexiconHits final : public HitCounter {
 public:
  explicit LexiconHits(Lexicon& lexicon) : lexicon_(lexicon) {}
  LexiconHits(const LexiconHits&) = delete;
  LexiconHits& operator=(const LexiconHits&) = delete;
  ~LexiconHits() {
    for (const int32_t entry : waiting_) {
      if (entry != 0) ++lexicon_.hits[entry];
    }
  }

  void Count(int entry) override {
    __builtin_prefetch(&lexicon_.hits[entry], 1);
    int32_t& slot = waiting_[next_++ % kWaiting];
    if (slot != 0) ++lexicon_.hits[slot];
    slot = entry;
  }
  void CountAll(const std::vector<int32_t>& logged) {
    for (const int32_t entry : logged) Count(entry);
  }

 private:
  static constexpr unsigned kWaiting = 16;

  Lexicon& lexicon_;
  int32_t waiting_[kWaiting] = {};  // entry 0: none
  unsigned next_ = 0;
};

// Keeps each entry reached, in order, in the log it was last pointed to.
class HitLog final : public HitCounter {
 public:
  void Into(std::vector<int32_t>& log) { log_ = &log; }
  void Count(int entry) override { log_->push_back(entry); }

 private:
  std::vector<int32_t>* log_ = nullptr;
};

}  // namespace analyzer
