// A run of the search depends on nothing but the form it begins with: the depth and the seen
// entries start afresh, and the lexicon and the rules do not change. So what a run wrote and which
// entries it reached, by which rules, can be kept for its form and given again the next time a
// run begins with the same form, which in a text is most of the time. The cache has a fixed number
// of slots, set when it is made; a new run takes the slot of its form's hash from whatever run held
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "word_form.h"
#include "word_result.h"

namespace analyzer {

// What a run did, when it did little enough to be kept: what it wrote, the entries it reached
// and the forms it searched. Plain bytes, so that slots no run has taken are never touched.
struct RunRecord {
  static constexpr int kOutfileBytes = 448;
  static constexpr int kConsoleBytes = 96;
  static constexpr int kReached = 16;

  char word[Word::kCapacity];
  char signature[Signature::kCapacity];
  uint8_t wordLength, signatureLength;
  uint16_t outfileLength, consoleLength;
  uint8_t reachedCount;
  int64_t forms;
  int32_t entries[kReached];
  char outfile[kOutfileBytes];
  char console[kConsoleBytes];

  bool Holds(const WordForm& form) const {
    return form.word.View() == std::string_view(word, wordLength) &&
           form.signature.View() == std::string_view(signature, signatureLength);
  }
};

class RunCache {
 public:
  // Slots for a lexicon of this many entries: at least 8192, about one for every 16 entries
  // beyond that, and never more than a thirty-second of the machine's memory holds.
  static size_t SlotsFor(int entries);

  // Starts empty, with a power of two of slots; only the hashes are cleared.
  explicit RunCache(size_t slots);
  const RunRecord* Find(const WordForm& form) const;
  // Keeps a finished run that searched `forms` forms; returns false, keeping nothing, when it did
  // too much.
  bool Keep(const WordForm& form, int64_t forms, std::string_view outfile, std::string_view console,
            const ReachedEntries& reached);
  // The entries a record found here reached, with the rules that led to each, as the run
  // reached them.
  void GiveReached(const RunRecord& record, ReachedEntries& reached) const;

 private:
  static constexpr int kRuleNumbers = 32;
  // The rules that led to a record's entries: only outputs that read the words' results want
  // them, so they stand apart from what every run given again reads.
  struct RulePaths {
    uint8_t ends[RunRecord::kReached];  // where each entry's rules end in `rules`
    int32_t rules[kRuleNumbers];
  };
  // Never 0, which marks an empty slot.
  static uint32_t Hash(const WordForm& form);

  uint32_t mask_;
  // The hash of the form each slot holds, apart from the records, so that a form that is not
  // held costs one small read.
  std::vector<uint32_t> hashes_;
  std::unique_ptr<RunRecord[]> records_;
  std::unique_ptr<RulePaths[]> paths_;
};

}  // namespace analyzer
