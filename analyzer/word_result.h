// What the search of one word reached, as data for every output that reads it. A run of the
// search reaches entries, each first at a new-hit line of its trace; the word's result holds
// every distinct entry its runs reached (the word's own run, then each е-variant's), in the
// order first reached, with the run that reached it and the rules that led there.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "seen_entries.h"
#include "word_form.h"

namespace analyzer {

// Entries in the order they were reached, each with the numbers of the rules applied from the
// run's first form to the form that found it (none when the first form found it). The storage
// is kept from one use to the next.
class ReachedEntries {
 public:
  void Clear() {
    entries_.clear();
    ruleEnds_.clear();
    rules_.clear();
  }
  void Add(int entry, std::span<const int32_t> rules);

  int Count() const { return static_cast<int>(entries_.size()); }
  int Entry(int i) const { return entries_[static_cast<size_t>(i)]; }
  std::span<const int32_t> Rules(int i) const;
  // The rule numbers of all of them together.
  int RuleCount() const { return static_cast<int>(rules_.size()); }

 private:
  std::vector<int32_t> entries_;
  std::vector<uint32_t> ruleEnds_;  // where each entry's rules end in rules_
  std::vector<int32_t> rules_;
};

class WordResult {
 public:
  // A new word, with the letters of its header line; nothing reached yet.
  void Begin(const TextWord& word);
  // What one run of the word reached: yoAt is the position of the 'е' that the run's form writes
  // 'ё', 0 for the word's own run. Entries the word reached before are passed over.
  void Take(const ReachedEntries& run, int yoAt);

  const TextWord& Word() const { return word_; }
  // The word's distinct entries, with the rules of the run that first reached each.
  const ReachedEntries& Reached() const { return reached_; }
  // The position of the 'е' written 'ё' in the run that reached entry i, 0 for the word's own.
  int YoAt(int i) const { return yoAt_[static_cast<size_t>(i)]; }
  // The е-variant whose run reached entry i (the word with that 'е' written 'ё'), or the empty
  // word for the word's own run.
  TextWord Variant(int i) const;

 private:
  TextWord word_;
  ReachedEntries reached_;
  std::vector<int> yoAt_;
  SeenEntries seen_;
};

}  // namespace analyzer
