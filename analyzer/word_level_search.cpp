#include "word_level_search.h"

namespace analyzer {

WordLevelSearch::WordLevelSearch(const SearchTables& tables, const SearchOptions& options,
                                 HitCounter& hits, common::ByteSink& outfile,
                                 common::ByteSink& console)
    : hits_(hits),
      run_(options.run),
      cache_(options.cacheSlots == 0 ? nullptr : std::make_unique<RunCache>(options.cacheSlots)),
      outfile_(outfile),
      console_(console),
      runOutfile_(outfile),
      runConsole_(console),
      trace_(runOutfile_, options.utf8),
      warnings_(runConsole_, options.utf8),
      derivation_(tables, options.debugMode, options.stepBudget, trace_, warnings_) {}

void WordLevelSearch::SearchWord(const TextWord& word) {
  result_.Begin(word);
  ForEachRun(word, [this](const WordForm& form, int yoAt) { Run(form, yoAt); });
  if (reader_ != nullptr) reader_->Read(result_);
}

void WordLevelSearch::Run(const WordForm& form, int yoAt) {
  if (const RunRecord* record = cache_ ? cache_->Find(form) : nullptr; record != nullptr) {
    Replay(*record, yoAt);
    return;
  }
  ReachedEntries& reached = result_.NewRun(yoAt);
  Search(form, reached);
  for (int i = 0; i < reached.Count(); ++i) hits_.Count(reached.Entry(i));
}

void WordLevelSearch::Search(const WordForm& form, ReachedEntries& reached) {
  runOutfile_.Begin();
  runConsole_.Begin();
  try {
    run_(derivation_, form, reached);
  } catch (...) {
    // A stop inside the run leaves everything it wrote in place.
    runOutfile_.Release();
    runConsole_.Release();
    throw;
  }
  if (cache_ && runOutfile_.Holds() && runConsole_.Holds()) {
    cache_->Keep(form, runOutfile_.Held(), runConsole_.Held(), reached);
  }
  runOutfile_.Release();
  runConsole_.Release();
}

void WordLevelSearch::Replay(const RunRecord& record, int yoAt) {
  outfile_.Write({record.outfile, record.outfileLength});
  console_.Write({record.console, record.consoleLength});
  for (int i = 0; i < record.reachedCount; ++i) hits_.Count(record.entries[i]);
  // Only a reader wants the run's entries again, with their rules.
  if (reader_ != nullptr) cache_->GiveReached(record, result_.NewRun(yoAt));
}

}  // namespace analyzer
