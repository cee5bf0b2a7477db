#include "analysis.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "analyzer.h"
#include "files.h"
#include "hit_counters.h"
#include "lexicon.h"
#include "parallel_analysis.h"
#include "rule_book.h"
#include "run_cache.h"
#include "scanner.h"
#include "stops.h"
#include "system_calls.h"
#include "usage_report.h"
#include "utf8_data_file.h"
#include "utf8_text.h"
#include "word_level_search.h"

namespace analyzer {

namespace {

using Input = AnalysisFiles::Input;
using Output = AnalysisFiles::Output;

// Does a step that fills a table; when the memory the program may use cannot hold it, that is
// the fatal stop 203 at the table's location, with what could not be held as its explanation.
template <typename Step>
void Holding(uint16_t segment, std::string explanation, Step step) {
  // Made before the step, so that telling of a full memory needs none.
  const auto stop = [&] {
    common::FatalStop(common::kOutOfMemory, common::SiteOf(segment, common::FileOp::kHold),
                      std::move(explanation));
  };
  try {
    step();
  } catch (const std::bad_alloc&) {
    stop();
  } catch (const std::length_error&) {
    stop();
  }
}

void LoadLexicon(AnalysisFiles& files, common::ByteSource& dictionary, bool utf8, Lexicon& lexicon,
                 common::ByteSink& console) {
  ReadDataFile(dictionary, kDictionaryFile, utf8,
               [&](common::ByteSource& bytes) { ReadLexicon(bytes, lexicon); });
  files.Close(Input::kDictionary);
  FinishLexicon(lexicon, console);
}

void LoadRuleBook(AnalysisFiles& files, common::ByteSource& rules, bool utf8, RuleBook& book,
                  bool debugMode, common::TextSink& outfile, common::ByteSink& console) {
  ReadDataFile(rules, kRulesFile, utf8,
               [&](common::ByteSource& bytes) { ReadRuleBook(bytes, book, debugMode, outfile); });
  files.Close(Input::kRules);
  ReportRuleBook(book, console);
}

// Where the text's first window is plainly UTF-8 Russian, an analysis in CP866 says how to read
// it.
void NoteUtf8Text(AnalysisFiles& files, common::ByteSource& text) {
  if (!text.AtEnd() && IsPlainlyUtf8Russian(text.Window())) {
    files.Note(Input::kText, "looks like UTF-8 text; give --utf8 before infile to read it so");
  }
}

// More searches than this gain nothing on any machine: the writing out is the limit.
constexpr int kMostJobs = 64;

int JobsFor(const AnalysisSettings& settings) {
  const int jobs = settings.jobs > 0 ? settings.jobs : common::sys::UsableProcessors();
  return std::clamp(jobs, 1, kMostJobs);
}

void AnalyzeText(common::ByteSource& text, common::TextSink& outfile, common::ByteSink& console,
                 const SearchTables& tables, Lexicon& lexicon, const AnalysisSettings& settings,
                 const TrialSettings& trial) {
  const int jobs = JobsFor(settings);
  const SearchOptions options{
      .debugMode = settings.debugMode,
      .utf8 = settings.utf8,
      .cacheSlots = trial.keepsRuns ? RunCache::SlotsFor(lexicon.Count() / jobs) : 0,
      .maxForms = settings.maxForms,
      .run = trial.run};
  if (jobs > 1) {
    AnalyzeInParallel(text, outfile, console, tables, options, lexicon, jobs, trial.stretchBytes);
    return;
  }
  LexiconHits hits(lexicon);
  WordLevelSearch search(tables, options, hits, outfile.Bytes(), console);
  ScanText(text, outfile, console, search, settings.utf8);
}

}  // namespace

void Analyze(AnalysisFiles& files, common::ByteSink& console, const AnalysisSettings& settings,
             const TrialSettings& trial) {
  // Every input opens before outfile is made, so that a missing or mistyped one leaves it alone.
  common::ByteSource& dictionary = files.Open(Input::kDictionary);
  common::ByteSource& rules = files.Open(Input::kRules);
  common::ByteSource& text = files.Open(Input::kText);
  common::TextSink outfile(files.Create(Output::kOutfile), settings.utf8);
  if (!settings.utf8) NoteUtf8Text(files, text);

  const bool utf8 = settings.utf8;
  const auto lexicon = std::make_unique<Lexicon>();
  Holding(kDictionarySegment, "slovarh.txt: not enough memory to hold the dictionary",
          [&] { LoadLexicon(files, dictionary, utf8, *lexicon, console); });
  const auto book = std::make_unique<RuleBook>();
  Holding(kRulesSegment, "pravila.txt: not enough memory to hold the rules",
          [&] { LoadRuleBook(files, rules, utf8, *book, settings.debugMode, outfile, console); });

  // The search's tables and its work are held by no file: their memory stops print the console's
  // segment, the analyzer's first.
  std::unique_ptr<SearchTables> tables;
  Holding(kConsoleSegment, "not enough memory to hold the indexes of the dictionary and the rules",
          [&] { tables = std::make_unique<SearchTables>(*lexicon, *book); });
  Holding(kConsoleSegment, "not enough memory to analyze the text",
          [&] { AnalyzeText(text, outfile, console, *tables, *lexicon, settings, trial); });
  files.Close(Output::kOutfile);
  files.Close(Input::kText);
  common::TextSink report(files.Create(Output::kReport), settings.utf8);
  WriteUsageReport(*lexicon, report);
  files.Close(Output::kReport);
}

}  // namespace analyzer
