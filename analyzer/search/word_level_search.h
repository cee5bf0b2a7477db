// The search of the words of a text, around the derivation search: each run of a word is given
// again from the run cache when the cache holds its form, or else searched (what it writes held
// on its way, so that a run that did little can be kept); what every run reached is counted and
// goes into the word's result for the outputs that read it. A word's runs search a bounded
// number of forms together, a run given again counting the forms it stands for; where one more
// is due, the word's search ends with a warning on the console, keeping what it wrote and
// reached. Where guesses are asked for, a word whose runs all ended and reached no entry has its
// guesses traced in outfile after them, at depth 1 with rule number 0 and the note "guess".
#pragma once

#include <atomic>
#include <memory>

#include "analyzer/search/derivation.h"
#include "analyzer/search/run_cache.h"
#include "analyzer/search/search_setup.h"
#include "analyzer/search/word_result.h"
#include "analyzer/text/word_search.h"
#include "common/byte_stream.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// A sink between a run and the real one: it holds what the run writes, so that the run can be
// kept, and hands everything on in order when the run ends or when it writes more than it holds.
class RunCapture final : public common::ByteSink {
 public:
  explicit RunCapture(common::ByteSink& target)
      : ByteSink(buffer_, sizeof buffer_), target_(target) {}

  void Begin() { spilled_ = false; }
  // Everything the run wrote since Begin, unless it spilled over.
  bool Holds() const { return !spilled_; }
  std::string_view Held() const { return {buffer_, Pending()}; }
  // Hands the held bytes on.
  void Release() {
    releasing_ = true;
    Flush();
    releasing_ = false;
  }

 private:
  void Deliver(std::string_view bytes) override {
    spilled_ = spilled_ || !releasing_;
    target_.Write(bytes);
  }

  common::ByteSink& target_;
  bool spilled_ = false;
  bool releasing_ = false;
  char buffer_[4096];
};

class WordLevelSearch final : public WordSearch {
 public:
  // The trace goes to outfile and the warnings to the console, as CP866 text or as UTF-8; the
  // entries reached are counted in `hits`.
  WordLevelSearch(const SearchTables& tables, const SearchOptions& options, HitCounter& hits,
                  common::ByteSink& outfile, common::ByteSink& console);

  void SearchWord(const TextWord& word, WordCase wordCase) override;

  // The reader, given before the first word, reads each word's result as the word ends. Without
  // one, what runs given again from the cache reached is counted but not put into a result that
  // nobody reads.
  void ReadResultsWith(WordResultReader& reader) { reader_ = &reader; }

  void AbandonWhen(const std::atomic<bool>& flag) { derivation_.AbandonWhen(flag); }

 private:
  // One run of the word; yoAt as ForEachRun gives it.
  void Run(const WordForm& form, int yoAt);
  // packed is the form's, when runs are kept.
  void Search(const WordForm& form, const PackedForm& packed, ReachedEntries& reached);
  // The run kept for the form, shared or the search's own, or none.
  const RunRecord* Kept(const WordForm& form, const PackedForm& packed) const;
  // Writes what a kept run wrote and counts what it reached and the forms it searched.
  void Replay(const RunRecord& record, int yoAt);
  void CountHits(const ReachedEntries& reached);
  void TraceGuesses(const TextWord& word, WordCase wordCase);

  HitCounter& hits_;
  const GuessTable* const guesses_;
  bool reachedAny_ = false;  // by the word's runs so far
  const SearchRun run_;
  std::unique_ptr<RunCache> cache_;  // none when no run is kept
  SharedRunCache* const shared_;
  SharedRunCache::Lease sharedPart_;
  common::ByteSink& outfile_;
  common::ByteSink& console_;
  // A run writes through these, so that what it wrote can be kept as it was written.
  RunCapture runOutfile_;
  RunCapture runConsole_;
  common::TextSink trace_;
  common::TextSink warnings_;
  common::TextSink wordWarnings_;  // straight to the console, after a run's own warnings
  common::TextSink guessTrace_;    // straight to outfile, after the word's runs
  Derivation derivation_;
  WordResult result_;
  WordResultReader* reader_ = nullptr;
};

}  // namespace analyzer
