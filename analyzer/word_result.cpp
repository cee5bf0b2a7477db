/*
 * Gathers the entries a word's runs reach and keeps the first arrival of each, with its rules and
 * its variant's position. Index i means the same entry in reached_ and yoAt_, so both grow
 * together.
 */
#include "word_result.h"

#include "letters.h"

namespace analyzer {

void ReachedEntries::Add(int entry, std::span<const int32_t> rules) {
  entries_.push_back(entry);
  rules_.insert(rules_.end(), rules.begin(), rules.end());
  ruleEnds_.push_back(static_cast<uint32_t>(rules_.size()));
}

// With ends 2, 2, 5, entry 0 has rules 0 and 1, entry 1 none, and entry 2 the rules 2 to 4.
std::span<const int32_t> ReachedEntries::Rules(int i) const {
  const uint32_t begin = i == 0 ? 0 : ruleEnds_[static_cast<size_t>(i) - 1];
  return std::span<const int32_t>(rules_).subspan(begin, ruleEnds_[static_cast<size_t>(i)] - begin);
}

void WordResult::Begin(const TextWord& word) {
  word_.Assign(word.View());
  reached_.Clear();
  yoAt_.clear();
  seen_.NewRun();
}

void WordResult::Take(const ReachedEntries& run, int yoAt) {
  for (int i = 0; i < run.Count(); ++i) {
    if (!seen_.Add(run.Entry(i))) continue;
    reached_.Add(run.Entry(i), run.Rules(i));
    yoAt_.push_back(yoAt);
  }
}

TextWord WordResult::Variant(int i) const {
  TextWord variant;
  if (YoAt(i) != 0) {
    variant = word_;
    variant.Set(YoAt(i), kSmallYo);
  }
  return variant;
}

}  // namespace analyzer
