/*
 * Takes a word through its runs: each form is looked up among the kept runs, then either replayed
 * from its record or derived anew with its output passing through two capture buffers. Both paths
 * write the output, count the hits, use up the word's allowance of forms and note whether anything
 * was reached, so later steps need not know which was taken. Between runs the captures stand
 * empty, which lets replayed text, guesses and the bound's warning go straight to the real sinks
 * in the right order.
 */
#include "analyzer/search/word_level_search.h"

#include "analyzer/search/guess.h"

namespace analyzer {

// Members are initialised in the order the class declares them: shared_ tests cache_, and the text
// sinks wrap the captures, so those must be declared first. A cacheBytes of 0 turns off the shared
// cache as well.
WordLevelSearch::WordLevelSearch(const SearchTables& tables, const SearchOptions& options,
                                 HitCounter& hits, common::ByteSink& outfile,
                                 common::ByteSink& console)
    : hits_(hits),
      guesses_(options.guesses),
      run_(options.run),
      cache_(options.cacheBytes == 0 ? nullptr : std::make_unique<RunCache>(options.cacheBytes)),
      shared_(cache_ ? options.sharedRuns : nullptr),
      outfile_(outfile),
      console_(console),
      runOutfile_(outfile),
      runConsole_(console),
      trace_(runOutfile_, options.encoding),
      warnings_(runConsole_, options.encoding),
      wordWarnings_(console, options.encoding),
      guessTrace_(outfile, options.encoding),
      derivation_(tables, options.debugMode, options.maxForms, trace_, warnings_) {}

void WordLevelSearch::SearchWord(const TextWord& word, WordCase wordCase) {
  result_.Begin(word);
  derivation_.BeginWord();
  reachedAny_ = false;
  try {
    ForEachRun(word, [this](const WordForm& form, int yoAt) { Run(form, yoAt); });
    // Inside the try, so a word stopped at its bound gets no guesses, even if it reached nothing.
    if (guesses_ != nullptr && !reachedAny_) TraceGuesses(word, wordCase);
  } catch (const Derivation::BoundReached&) {
    WriteFormBoundWarning(wordWarnings_, derivation_.MaxForms(), word);
  }
  if (reader_ != nullptr) reader_->Read(result_);
}

void WordLevelSearch::Run(const WordForm& form, int yoAt) {
  // A kept run that would cross the word's bound is searched, so that it ends where the bound
  // ends it.
  const PackedForm packed = cache_ ? PackForm(form) : PackedForm{};
  // With 30 forms left, a record of 40 forms is searched anew, while one of exactly 30 is
  // replayed.
  if (const RunRecord* record = Kept(form, packed);
      record != nullptr && record->forms <= derivation_.FormsLeft()) {
    Replay(*record, yoAt);
    return;
  }
  ReachedEntries& reached = result_.NewRun(yoAt);
  try {
    Search(form, packed, reached);
  } catch (const Derivation::BoundReached&) {
    // What the run reached before the bound still counts; the rethrow then ends the word's
    // remaining runs.
    CountHits(reached);
    throw;
  }
  CountHits(reached);
}

const RunRecord* WordLevelSearch::Kept(const WordForm& form, const PackedForm& packed) const {
  if (!cache_) return nullptr;
  const RunRecord* shared = shared_ != nullptr ? shared_->Find(form, packed) : nullptr;
  return shared != nullptr ? shared : cache_->Find(form, packed);
}

void WordLevelSearch::CountHits(const ReachedEntries& reached) {
  reachedAny_ = reachedAny_ || reached.Count() != 0;
  for (int i = 0; i < reached.Count(); ++i) hits_.Count(reached.Entry(i));
}

void WordLevelSearch::TraceGuesses(const TextWord& word, WordCase wordCase) {
  result_.SetGuesses(guesses_->Guess(TextForm(word.View()), wordCase, result_.GuessRoom()),
                     wordCase);
  const Note note(kGuessNote);
  for (const GuessedEntry& guessed : result_.Guesses()) {
    WriteTraceLine(guessTrace_, 1, kGuessMark, GuessedForm(guessed), 0, &note);
  }
}

void WordLevelSearch::Search(const WordForm& form, const PackedForm& packed,
                             ReachedEntries& reached) {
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
  if (cache_ && runOutfile_.Holds() && runConsole_.Holds()) {
    // The allowance only shrinks during a run: 500 left before and 460 after make 40 forms.
    const int64_t forms = formsBefore - derivation_.FormsLeft();
    // These views point into the capture buffers, so the run is kept before Release empties them.
    const std::string_view outfile = runOutfile_.Held();
    const std::string_view console = runConsole_.Held();
    // The search's own cache takes the run only when there is no shared cache or that one declines
    // it.
    if (shared_ == nullptr ||
        !shared_->Keep(sharedPart_, form, packed, forms, outfile, console, reached)) {
      cache_->Keep(form, packed, forms, outfile, console, reached);
    }
  }
  runOutfile_.Release();
  runConsole_.Release();
}

void WordLevelSearch::Replay(const RunRecord& record, int yoAt) {
  outfile_.Write(record.Outfile());
  if (record.consoleLength != 0) console_.Write(record.Console());
  derivation_.Spend(record.forms);
  for (int32_t entry : record.Entries()) hits_.Count(entry);
  reachedAny_ = reachedAny_ || !record.Entries().empty();
  // Only a reader wants the run's entries again, with their rules.
  if (reader_ != nullptr) record.GiveReached(result_.NewRun(yoAt));
}

}  // namespace analyzer
