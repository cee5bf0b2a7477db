#include "analyzer/job/job.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "analyzer/data/lexicon.h"
#include "analyzer/data/rule_book.h"
#include "analyzer/data/utf8_data_file.h"
#include "analyzer/job/parallel_job.h"
#include "analyzer/job/segments.h"
#include "analyzer/outputs/page/page.h"
#include "analyzer/outputs/usage_report.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/outputs/word_outputs.h"
#include "analyzer/search/hit_counters.h"
#include "analyzer/search/run_cache.h"
#include "analyzer/search/word_level_search.h"
#include "analyzer/text/scanner.h"
#include "analyzer/text/utf8_text.h"
#include "common/files.h"
#include "common/stops.h"
#include "common/system_calls.h"

namespace analyzer {

namespace {

using Input = JobFiles::Input;
using Output = JobFiles::Output;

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

// A data file whose text a 0x1A ended early says so: its editor may have left the byte there.
void NoteEnd(JobFiles& files, Input file, const DataEnd& end) {
  if (end.cutShort) files.Note(file, CutShortRemark(end));
}

void LoadLexicon(JobFiles& files, common::ByteSource& dictionary, bool utf8, Lexicon& lexicon,
                 common::ByteSink& console) {
  const std::string_view name = files.Name(Input::kDictionary);
  const DataEnd end = ReadDataFile(dictionary, name, utf8, [&](common::ByteSource& bytes) {
    return ReadLexicon(bytes, lexicon, name);
  });
  files.Close(Input::kDictionary);
  NoteEnd(files, Input::kDictionary, end);
  FinishLexicon(lexicon, console);
}

void LoadRuleBook(JobFiles& files, common::ByteSource& rules, bool utf8, RuleBook& book,
                  common::ByteSink& console) {
  const std::string_view name = files.Name(Input::kRules);
  const DataEnd end = ReadDataFile(rules, name, utf8, [&](common::ByteSource& bytes) {
    return ReadRuleBook(bytes, book, name);
  });
  files.Close(Input::kRules);
  NoteEnd(files, Input::kRules, end);
  ReportRuleBook(book, console);
}

// The first bytes of a file, where its encoding shows.
std::string_view FirstBytes(common::ByteSource& file) {
  constexpr size_t kLookedAt = size_t{1} << 16;
  return file.AtEnd() ? std::string_view() : file.Window().substr(0, kLookedAt);
}

// Where the first bytes of an input are plainly in the other encoding than the one the analysis
// reads, the analysis says how to read it; the run goes on as it is.
void NoteEncodings(JobFiles& files, common::ByteSource& dictionary, common::ByteSource& rules,
                   common::ByteSource& text, bool utf8) {
  if (utf8) {
    if (IsPlainlyCp866Russian(FirstBytes(text))) {
      files.Note(Input::kText, "looks like CP866 text; drop --utf8");
    }
    return;
  }
  for (const auto& [data, source] :
       {std::pair{Input::kDictionary, &dictionary}, {Input::kRules, &rules}}) {
    if (IsPlainlyUtf8Russian(FirstBytes(*source))) {
      files.Note(data, "looks like UTF-8; give --utf8 to read the data files and infile as UTF-8");
    }
  }
  if (IsPlainlyUtf8Russian(FirstBytes(text))) {
    files.Note(Input::kText, "looks like UTF-8 text; give --utf8 before infile to read it so");
  }
}

// More searches than this gain nothing on any machine: the writing out is the limit.
constexpr int kMostJobs = 64;

int JobsFor(const JobSettings& settings) {
  const int jobs = settings.jobs > 0 ? settings.jobs : common::sys::UsableProcessors();
  return std::clamp(jobs, 1, kMostJobs);
}

void SearchText(common::ByteSource& text, common::TextSink& outfile, common::ByteSink& console,
                const SearchTables& tables, const SearchOptions& options, Lexicon& lexicon,
                const ScanOutputs& scan) {
  LexiconHits hits(lexicon);
  WordLevelSearch search(tables, options, hits, outfile.Bytes(), console);
  Silence silence;
  common::ByteSink& progress = scan.progress ? console : silence;
  if (scan.words == nullptr) {
    ScanText(text, outfile, progress, search, options.utf8);
    return;
  }
  TextPlace place;
  TextPlace* const places = scan.words->WantsPlaces() ? &place : nullptr;
  ResultsInRuns reader(*scan.words, places, options.utf8, tables.lexicon);
  search.ReadResultsWith(reader);
  try {
    ScanText(text, outfile, progress, search, options.utf8, places);
  } catch (const common::Stop&) {
    // The words before a stop are given, as they are when every word is given at once.
    reader.GiveOut();
    throw;
  }
  reader.GiveOut();
}

void AnalyzeText(common::ByteSource& text, common::TextSink& outfile, common::ByteSink& console,
                 const SearchTables& tables, Lexicon& lexicon, const JobSettings& settings,
                 const TrialSettings& trial, const ScanOutputs& scan) {
  const int jobs = JobsFor(settings);
  const size_t cacheBytes = !trial.keepsRuns          ? 0
                            : trial.keptRunBytes != 0 ? trial.keptRunBytes
                                                      : RunCache::BytesFor(jobs, text.SizeHint());
  // Several searches keep the runs of the text's common words once for all of them.
  const std::unique_ptr<SharedRunCache> shared =
      jobs > 1 && cacheBytes != 0
          ? std::make_unique<SharedRunCache>(trial.keptRunBytes != 0
                                                 ? trial.keptRunBytes
                                                 : RunCache::SharedBytes(text.SizeHint()))
          : nullptr;
  const SearchOptions options{.debugMode = settings.debugMode,
                              .utf8 = settings.utf8,
                              .cacheBytes = cacheBytes,
                              .sharedRuns = shared.get(),
                              .maxForms = settings.maxForms,
                              .run = trial.run};
  if (jobs > 1) {
    AnalyzeInParallel(text, outfile, console, tables, options, lexicon, jobs, trial.stretchBytes,
                      scan);
    return;
  }
  SearchText(text, outfile, console, tables, options, lexicon, scan);
}

}  // namespace

void Analyze(JobFiles& files, common::ByteSink& console, const JobSettings& settings,
             const TrialSettings& trial) {
  // Every input opens, and the dictionary and the rules are read and checked, before outfile is
  // made, so that a missing, mistyped or bad one leaves it alone.
  common::ByteSource& dictionary = files.Open(Input::kDictionary);
  common::ByteSource& rules = files.Open(Input::kRules);
  common::ByteSource& text = files.Open(Input::kText);
  const bool utf8 = settings.utf8;
  NoteEncodings(files, dictionary, rules, text, utf8);

  Silence silence;
  common::ByteSink& loading = settings.quiet ? silence : console;
  const auto lexicon = std::make_unique<Lexicon>();
  Holding(
      kDictionarySegment,
      std::string(files.Name(Input::kDictionary)) + ": not enough memory to hold the dictionary",
      [&] { LoadLexicon(files, dictionary, utf8, *lexicon, loading); });
  const auto book = std::make_unique<RuleBook>();
  Holding(kRulesSegment,
          std::string(files.Name(Input::kRules)) + ": not enough memory to hold the rules",
          [&] { LoadRuleBook(files, rules, utf8, *book, loading); });
  // The search's tables and its work are held by no file: their memory stops print the console's
  // segment, the analyzer's first.
  std::unique_ptr<SearchTables> tables;
  Holding(kConsoleSegment, "not enough memory to hold the indexes of the dictionary and the rules",
          [&] { tables = std::make_unique<SearchTables>(*lexicon, *book); });

  common::TextSink outfile(files.Create(Output::kOutfile), utf8);
  common::ByteSink* const stream = settings.json ? &files.Create(Output::kJson) : nullptr;
  if (settings.debugMode) ListRuleBook(*book, outfile);
  const bool readsWords = settings.stats || settings.table || settings.json || settings.html;
  WordOutputs words(*lexicon, stream, settings.table || settings.html);
  const ScanOutputs scan{.progress = !settings.quiet, .words = readsWords ? &words : nullptr};
  // The page shows the start of the text: it is kept as it is read.
  std::optional<TextStartKeeper> textStart;
  if (settings.html) textStart.emplace(text);
  common::ByteSource& read = textStart ? *textStart : text;
  Holding(kConsoleSegment, "not enough memory to analyze the text",
          [&] { AnalyzeText(read, outfile, console, *tables, *lexicon, settings, trial, scan); });
  files.Close(Output::kOutfile);
  if (stream != nullptr) files.Close(Output::kJson);
  files.Close(Input::kText);
  if (settings.stats) words.WriteStats(console);
  common::TextSink report(files.Create(Output::kReport), utf8);
  WriteUsageReport(*lexicon, report);
  files.Close(Output::kReport);
  if (settings.table) {
    Holding(kConsoleSegment, "not enough memory to write the word table",
            [&] { words.WriteTable(files.Create(Output::kTable)); });
    files.Close(Output::kTable);
  }
  if (settings.html) {
    const PageInputs page{.tables = *tables,
                          .debugMode = settings.debugMode,
                          .maxForms = settings.maxForms,
                          .utf8 = utf8,
                          .text = *textStart,
                          .words = words};
    Holding(kConsoleSegment, "not enough memory to write the page",
            [&] { WritePage(files.Create(Output::kHtml), page); });
    files.Close(Output::kHtml);
  }
}

}  // namespace analyzer
