// The two ways the searches count the entries they reach: straight into the lexicon's counters,
// for a search that works alone, or into a log, for one of several, whose hits count only once
// everything before its stretch is written out.
#pragma once

#include <cstdint>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/search/derivation.h"

namespace analyzer {

class LexiconHits final : public HitCounter {
 public:
  explicit LexiconHits(Lexicon& lexicon) : lexicon_(lexicon) {}
  void Count(int entry) override { ++lexicon_.hits[entry]; }
  void CountAll(const std::vector<int32_t>& logged) {
    for (const int32_t entry : logged) Count(entry);
  }

 private:
  Lexicon& lexicon_;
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
