/*
 * Runs the derivation on each form of a word, or replays the kept run of a form that was searched
 * before. Either way the output, the hits, the forms spent and, for a reader, the entries reached
 * come out alike. The form bound spans all runs of a word, and reaching it ends that word.
 */
#include "word_level_search.h"

namespace analyzer {

// The trace and the run's warnings go through the run sinks, whose text the cache can keep;
// wordWarnings_ writes straight to the console, so the bound's warning is no part of a kept run.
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
      wordWarnings_(console, options.utf8),
      derivation_(tables, options.debugMode, options.maxForms, trace_, warnings_) {}

void WordLevelSearch::SearchWord(const TextWord& word) {
  result_.Begin(word);
  derivation_.BeginWord();
  try {
    ForEachRun(word, [this](const WordForm& form, int yoAt) { Run(form, yoAt); });
  } catch (const Derivation::BoundReached&) {
    // The remaining variants are dropped, but the reader below still gets what was reached before
    // the bound.
    WriteFormBoundWarning(wordWarnings_, derivation_.MaxForms(), word);
  }
  if (reader_ != nullptr) reader_->Read(result_);
}

void WordLevelSearch::Run(const WordForm& form, int yoAt) {
  // A kept run that would cross the word's bound is searched, so that it ends where the bound
  // ends it.
  if (const RunRecord* record = cache_ ? cache_->Find(form) : nullptr;
      record != nullptr && record->forms <= derivation_.FormsLeft()) {
    Replay(*record, yoAt);
    return;
  }
  ReachedEntries& reached = result_.NewRun(yoAt);
  try {
    Search(form, reached);
  } catch (const Derivation::BoundReached&) {
    // A run cut short still counts its hits, before the rethrow ends the word.
    CountHits(reached);
    throw;
  }
  CountHits(reached);
}

void WordLevelSearch::CountHits(const ReachedEntries& reached) {
  for (int i = 0; i < reached.Count(); ++i) hits_.Count(reached.Entry(i));
}

void WordLevelSearch::Search(const WordForm& form, ReachedEntries& reached) {
  runOutfile_.Begin();
  runConsole_.Begin();
  const int64_t formsBefore = derivation_.FormsLeft();
  try {
    run_(derivation_, form, reached);
  } catch (...) {
    // A stop inside the run leaves everything it wrote in place.
    runOutfile_.Release();
    runConsole_.Release();
    throw;
  }
  // A run that threw never gets here, so only complete runs are kept. With 1000 forms left before
  // the run and 940 after, its cost is 60, and it is replayed only while at least 60 are left.
  if (cache_ && runOutfile_.Holds() && runConsole_.Holds()) {
    cache_->Keep(form, formsBefore - derivation_.FormsLeft(), runOutfile_.Held(),
                 runConsole_.Held(), reached);
  }
  runOutfile_.Release();
  runConsole_.Release();
}

void WordLevelSearch::Replay(const RunRecord& record, int yoAt) {
  outfile_.Write({record.outfile, record.outfileLength});
  console_.Write({record.console, record.consoleLength});
  derivation_.Spend(record.forms);
  for (int i = 0; i < record.reachedCount; ++i) hits_.Count(record.entries[i]);
  // Only a reader wants the run's entries again, with their rules.
  if (reader_ != nullptr) cache_->GiveReached(record, result_.NewRun(yoAt));
}

}  // namespace analyzer
