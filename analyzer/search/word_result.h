// What the search of one word reached, as data for every output that reads it. A run of the
// search reaches entries, each first at a new-hit line of its trace; the word's result holds what
// each of its runs (the word's own, then each е-variant's) reached, and gives every distinct
// entry in the order first reached, with the run that reached it and the rules that led there.
// The search keeps it for the outputs that read it, and puts it together only as they read it.
// Where the search guesses, the result of a word that reached no entry holds its guesses too.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analyzer/search/guess.h"
#include "analyzer/search/seen_entries.h"
#include "analyzer/text/word_form.h"
#include "analyzer/text/word_search.h"

namespace analyzer {

// Entries in the order a run reached them, each with the numbers of the rules applied from the
// run's first form to the form that found it (none when the first form found it). The storage
// is kept from one run to the next.
class ReachedEntries {
 public:
  void Clear() {
    reached_.clear();
    rules_.clear();
  }
  void Add(int entry, std::span<const int32_t> rules) {
    rules_.insert(rules_.end(), rules.begin(), rules.end());
    reached_.push_back({entry, static_cast<uint32_t>(rules_.size())});
  }

  int Count() const { return static_cast<int>(reached_.size()); }
  int Entry(int i) const { return reached_[static_cast<size_t>(i)].entry; }
  std::span<const int32_t> Rules(int i) const {
    const uint32_t begin = i == 0 ? 0 : RulesEnd(i - 1);
    return AllRules().subspan(begin, RulesEnd(i) - begin);
  }
  // The rules of all of them, one after another, and where entry i's end there.
  std::span<const int32_t> AllRules() const { return rules_; }
  uint32_t RulesEnd(int i) const { return reached_[static_cast<size_t>(i)].rulesEnd; }

 private:
  struct Reach {
    int32_t entry;
    uint32_t rulesEnd;  // where its rules end in rules_
  };
  std::vector<Reach> reached_;
  std::vector<int32_t> rules_;
};

// The е-variant of the word that a run with this yoAt searched (as ForEachRun gives them): all
// its letters with the 'е' at yoAt written 'ё'; empty for the word's own run (yoAt 0).
TextWord YeVariant(const TextWord& word, int yoAt);

class WordResult {
 public:
  // A new word, with the letters of its header line, which must stand until the word is read;
  // no run yet.
  void Begin(const TextWord& word) {
    word_ = &word;
    runCount_ = 0;
    guessCount_ = 0;
    guessedCase_ = WordCase::kSmall;
  }
  // Where the word's next run puts what it reaches, empty: yoAt is the position of the 'е' that
  // the run's form writes 'ё', 0 for the word's own run. A word has at most 1 + kMaxYeVariants.
  ReachedEntries& NewRun(int yoAt) {
    yoAt_[runCount_] = yoAt;
    ReachedEntries& reached = runs_[runCount_++];
    reached.Clear();
    return reached;
  }

  const TextWord& Word() const { return *word_; }

  // The guesses for the word, best first, once its runs reached no entry; none until then. They
  // were made for the case its first letter has in the text, which the outputs tell apart where
  // the word has guesses.
  std::span<GuessedEntry, kMaxGuesses> GuessRoom() { return guesses_; }
  void SetGuesses(int count, WordCase wordCase) {
    guessCount_ = count;
    guessedCase_ = wordCase;
  }
  std::span<const GuessedEntry> Guesses() const {
    return std::span(guesses_).first(static_cast<size_t>(guessCount_));
  }
  // The case the guesses were made for; small for a word without guesses.
  WordCase GuessedCase() const { return guessCount_ != 0 ? guessedCase_ : WordCase::kSmall; }

  // Calls each(entry, variant, rules) for every distinct entry the word's runs reached, in the
  // order first reached, with the е-variant whose run reached it (the word with that 'е' written
  // 'ё'; empty for the word's own run) and the rules of that run that led to it.
  template <typename Each>
  void ForEachEntry(Each each) const {
    seen_.NewRun();
    for (int run = 0; run < runCount_; ++run) {
      const ReachedEntries& reached = runs_[run];
      // Most runs reach nothing: their variants are not made.
      if (reached.Count() == 0) continue;
      const TextWord variant = YeVariant(*word_, yoAt_[run]);
      for (int i = 0; i < reached.Count(); ++i) {
        if (seen_.Add(reached.Entry(i))) each(reached.Entry(i), variant, reached.Rules(i));
      }
    }
  }

 private:
  static constexpr int kMostRuns = 1 + kMaxYeVariants;

  const TextWord* word_ = nullptr;
  ReachedEntries runs_[kMostRuns];
  int yoAt_[kMostRuns];
  int runCount_ = 0;
  GuessedEntry guesses_[kMaxGuesses];
  int guessCount_ = 0;
  WordCase guessedCase_ = WordCase::kSmall;
  // The entries given so far while the runs are read.
  mutable SeenEntries seen_;
};

// What an output that reads the words' results is to the search: it reads each word's result
// once the word's runs are done.
class WordResultReader {
 public:
  virtual void Read(const WordResult& result) = 0;

 protected:
  ~WordResultReader() = default;
};

}  // namespace analyzer
