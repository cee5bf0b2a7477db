#include "analyzer/job/job.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analyzer/data/data_load.h"
#include "analyzer/data/segments.h"
#include "analyzer/job/parallel_job.h"
#include "analyzer/job/text_search.h"
#include "analyzer/outputs/page/page.h"
#include "analyzer/outputs/usage_report.h"
#include "analyzer/outputs/word_outputs.h"
#include "analyzer/search/data_image.h"
#include "analyzer/search/guess.h"
#include "analyzer/search/hit_counters.h"
#include "analyzer/search/run_cache.h"
#include "analyzer/text/encoding_guess.h"
#include "common/files.h"
#include "common/system_calls.h"

namespace analyzer {

namespace {

using Input = JobFiles::Input;
using Output = JobFiles::Output;
using Moment = DataRemark::Moment;

// The first bytes of a file, where its encoding shows.
std::string_view FirstBytes(common::ByteSource& file) {
  constexpr size_t kLookedAt = size_t{1} << 16;
  return file.AtEnd() ? std::string_view() : file.Window().substr(0, kLookedAt);
}

// Where the remarks on the data files go: to standard error, and while their image is prepared,
// into the remarks it keeps for the runs that use it, as each line stands there.
class DataRemarker {
 public:
  DataRemarker(JobFiles& files, DataRemarks* kept) : files_(files), kept_(kept) {}

  void Note(Input file, Moment moment, std::string_view remark) {
    files_.Note(file, remark);
    if (kept_ != nullptr) {
      kept_->push_back({moment, std::string(files_.Name(file)) + ": " + std::string(remark)});
    }
  }

 private:
  JobFiles& files_;
  DataRemarks* kept_;
};

// The data files, opened before anything is read.
struct DataInputs {
  common::ByteSource& dictionary;
  common::ByteSource& rules;
};

// What a text plainly in one encoding and read in another is told: the option to give.
std::string EncodingRemark(common::TextEncoding plain, common::TextEncoding read) {
  using common::TextEncoding;
  if (plain == TextEncoding::kUtf8) {
    return "looks like UTF-8 text; give --utf8 before infile to read it so";
  }
  if (plain == TextEncoding::kCp866 && read == TextEncoding::kUtf8) {
    return "looks like CP866 text; drop --utf8";
  }
  return "looks like " + std::string(common::DisplayName(plain)) +
         " text; give --encoding=" + std::string(common::OptionName(plain));
}

// Where the first bytes of the text are plainly in another encoding than the one the analysis
// reads, the analysis says how to read it; the run goes on as it is.
void NoteEncoding(JobFiles& files, common::ByteSource& text, common::TextEncoding encoding) {
  const std::optional<common::TextEncoding> plain = PlainEncodingOf(FirstBytes(text));
  if (plain && *plain != encoding) files.Note(Input::kText, EncodingRemark(*plain, encoding));
}

// The job's data files as the load reads them: opened already.
class OpenDataFiles final : public DataFiles {
 public:
  OpenDataFiles(JobFiles& files, DataRemarker& remarks, const DataInputs& inputs)
      : files_(files), remarks_(remarks), inputs_(inputs) {}

  common::ByteSource& Open(File file) override {
    return file == File::kDictionary ? inputs_.dictionary : inputs_.rules;
  }
  void Close(File file) override { files_.Close(InputOf(file)); }
  void Note(File file, std::string_view remark) override {
    remarks_.Note(InputOf(file),
                  file == File::kDictionary ? Moment::kDictionaryRead : Moment::kRulesRead, remark);
  }
  std::string_view Name(File file) const override { return files_.Name(InputOf(file)); }

 private:
  static Input InputOf(File file) {
    return file == File::kDictionary ? Input::kDictionary : Input::kRules;
  }

  JobFiles& files_;
  DataRemarker& remarks_;
  const DataInputs& inputs_;
};

// What the analysis reads the text against: the data and the search's tables over it.
struct JobData {
  LoadedData loaded;
  std::unique_ptr<SearchTables> tables;
};

// Reads and checks the opened data files, and makes the search's tables over them.
JobData LoadFiles(JobFiles& files, DataRemarker& remarks, const DataInputs& inputs,
                  const JobSettings& settings, common::ByteSink& console) {
  Silence silence;
  OpenDataFiles data(files, remarks, inputs);
  LoadedData loaded = LoadData(data, DataEncoding::kItsOwn, settings.quiet ? silence : console);
  std::unique_ptr<SearchTables> tables = MakeSearchTables(*loaded.lexicon, *loaded.book);
  return {std::move(loaded), std::move(tables)};
}

// The text, opened, and the data loaded to read it against.
struct JobStart {
  common::ByteSource& text;
  JobData data;
};

// Every input opens, and the dictionary and the rules are read and checked, before outfile is
// made, so that a missing, mistyped or bad one leaves it alone.
JobStart StartFromFiles(JobFiles& files, const JobSettings& settings, common::ByteSink& console) {
  DataRemarker remarks(files, nullptr);
  const DataInputs data{files.Open(Input::kDictionary), files.Open(Input::kRules)};
  common::ByteSource& text = files.Open(Input::kText);
  NoteEncoding(files, text, settings.encoding);
  return {text, LoadFiles(files, remarks, data, settings, console)};
}

// The image maps and the text opens before the image is checked; then the remarks the data files
// got are told where the run with them tells them, with the loading's lines.
JobStart StartFromImage(JobFiles& files, const JobSettings& settings, common::ByteSink& console) {
  const std::string_view bytes = files.Map(Input::kImage);
  common::ByteSource& text = files.Open(Input::kText);
  ImageData image = ReadDataImage(bytes, files.Name(Input::kImage));
  const auto tell = [&](Moment moment) {
    for (const DataRemark& remark : image.remarks) {
      if (remark.moment == moment) files.Tell(remark.line);
    }
  };
  Silence silence;
  common::ByteSink& lines = settings.quiet ? silence : console;
  tell(Moment::kWithTheInputs);
  NoteEncoding(files, text, settings.encoding);
  tell(Moment::kDictionaryRead);
  ReportSortedLexicon(*image.loaded.lexicon, lines);
  tell(Moment::kRulesRead);
  ReportRuleBook(*image.loaded.book, lines);
  return {text, {std::move(image.loaded), std::move(image.tables)}};
}

// Where the text goes as it is analyzed: outfile, and the word stream where asked for.
struct TextOutputs {
  common::TextSink outfile;
  common::ByteSink* stream;
};

// Creates outfile and the stream, and lists the rules into outfile in debug mode.
TextOutputs CreateTextOutputs(JobFiles& files, const JobSettings& settings, const RuleBook& book) {
  TextOutputs outputs{common::TextSink(files.Create(Output::kOutfile), settings.encoding),
                      settings.json ? &files.Create(Output::kJson) : nullptr};
  if (settings.debugMode) ListRuleBook(book, outputs.outfile);
  return outputs;
}

void CloseText(JobFiles& files, const TextOutputs& outputs) {
  files.Close(Output::kOutfile);
  if (outputs.stream != nullptr) files.Close(Output::kJson);
  files.Close(Input::kText);
}

// What the word outputs keep of the words: the table's rows for the table and the page.
WordOutputs::Table TableFor(const JobSettings& settings) {
  return settings.table || settings.html ? WordOutputs::Table::kRows : WordOutputs::Table::kNone;
}

bool ReadsWords(const JobSettings& settings) {
  return settings.stats || settings.table || settings.json || settings.html;
}

// More searches than this gain nothing on any machine: the writing out is the limit.
constexpr int kMostJobs = 64;

int JobsFor(const JobSettings& settings) {
  const int jobs = settings.jobs > 0 ? settings.jobs : common::sys::UsableProcessors();
  return std::clamp(jobs, 1, kMostJobs);
}

// The one search of the text, counting straight into the lexicon.
void SearchAlone(common::ByteSource& text, common::TextSink& outfile, common::ByteSink& console,
                 const SearchTables& tables, const SearchOptions& options, Lexicon& lexicon,
                 const ScanOutputs& scan) {
  LexiconHits hits(lexicon);
  Silence silence;
  SearchText(text, tables, options,
             {.outfile = outfile,
              .console = console,
              .progress = scan.progress ? console : silence,
              .hits = hits},
             scan.words);
}

void AnalyzeText(common::ByteSource& text, common::TextSink& outfile, common::ByteSink& console,
                 const JobData& data, const JobSettings& settings, const JobTuning& tuning,
                 const ScanOutputs& scan, const GuessTable* guesses) {
  const int jobs = JobsFor(settings);
  const size_t textBytes = text.SizeHint();
  const size_t cacheBytes = tuning.keptRunBytes.value_or(RunCache::BytesFor(jobs, textBytes));
  // Several searches keep the runs of the text's common words once for all of them.
  std::unique_ptr<SharedRunCache> shared;
  if (jobs > 1 && cacheBytes != 0) {
    shared = std::make_unique<SharedRunCache>(
        tuning.keptRunBytes.value_or(RunCache::SharedBytes(textBytes)));
  }
  const SearchOptions options{.debugMode = settings.debugMode,
                              .encoding = settings.encoding,
                              .cacheBytes = cacheBytes,
                              .sharedRuns = shared.get(),
                              .maxForms = settings.maxForms,
                              .run = tuning.run,
                              .guesses = guesses};
  if (jobs > 1) {
    common::PlacedBytes* const placed =
        jobs >= tuning.placedJobs && textBytes >= tuning.placedTextBytes ? outfile.Bytes().Placed()
                                                                         : nullptr;
    AnalyzeInParallel(text, outfile, console, *data.tables, options, *data.loaded.lexicon, jobs,
                      tuning.stretchBytes, scan, placed);
  } else {
    SearchAlone(text, outfile, console, *data.tables, options, *data.loaded.lexicon, scan);
  }
}

void WriteReportFile(JobFiles& files, const Lexicon& lexicon, common::TextEncoding encoding) {
  common::TextSink report(files.Create(Output::kReport), encoding);
  WriteUsageReport(lexicon, report);
  files.Close(Output::kReport);
}

void WriteTableFile(JobFiles& files, const WordOutputs& words) {
  common::Holding(kConsoleSegment, "not enough memory to write the word table",
                  [&] { words.WriteTable(files.Create(Output::kTable)); });
  files.Close(Output::kTable);
}

void WritePageFile(JobFiles& files, const PageInputs& page) {
  common::Holding(kConsoleSegment, "not enough memory to write the page",
                  [&] { WritePage(files.Create(Output::kHtml), page); });
  files.Close(Output::kHtml);
}

}  // namespace

void Analyze(JobFiles& files, common::ByteSink& console, const JobSettings& settings,
             const JobTuning& tuning) {
  const JobStart start = settings.fromImage ? StartFromImage(files, settings, console)
                                            : StartFromFiles(files, settings, console);
  const JobData& data = start.data;
  TextOutputs outputs = CreateTextOutputs(files, settings, *data.loaded.book);
  WordOutputs words(*data.loaded.lexicon, outputs.stream, TableFor(settings));
  // The page shows the start of the text: it is kept as it is read.
  std::optional<TextStartKeeper> textStart;
  if (settings.html) textStart.emplace(start.text);
  const ScanOutputs scan{.progress = !settings.quiet,
                         .words = ReadsWords(settings) ? &words : nullptr};
  // The guesses of the text's words, and of the page's.
  std::unique_ptr<GuessTable> guesses;
  common::Holding(kConsoleSegment, "not enough memory to analyze the text", [&] {
    if (settings.guess) guesses = std::make_unique<GuessTable>(*data.tables, JobsFor(settings));
    AnalyzeText(textStart ? *textStart : start.text, outputs.outfile, console, data, settings,
                tuning, scan, guesses.get());
  });
  CloseText(files, outputs);
  if (settings.stats) words.WriteStats(console);
  if (settings.report) WriteReportFile(files, *data.loaded.lexicon, settings.encoding);
  if (settings.table) WriteTableFile(files, words);
  if (settings.html) {
    WritePageFile(files, {.tables = *data.tables,
                          .debugMode = settings.debugMode,
                          .maxForms = settings.maxForms,
                          .encoding = settings.encoding,
                          .text = *textStart,
                          .words = words,
                          .guesses = guesses.get()});
  }
  if (settings.fromImage) files.Close(Input::kImage);
}

void PrepareImage(JobFiles& files, common::ByteSink& console, const JobSettings& settings) {
  DataRemarks kept;
  DataRemarker remarks(files, &kept);
  const DataInputs data{files.Open(Input::kDictionary), files.Open(Input::kRules)};
  const JobData loaded = LoadFiles(files, remarks, data, settings, console);
  common::ByteSink& image = files.Create(Output::kImage);
  common::Holding(kImageSegment, "not enough memory to write the image",
                  [&] { WriteDataImage(*loaded.tables, kept, image); });
  files.Close(Output::kImage);
}

}  // namespace analyzer
