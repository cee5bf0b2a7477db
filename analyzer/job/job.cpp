#include "analyzer/job/job.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analyzer/data/data_load.h"
#include "analyzer/data/segments.h"
#include "analyzer/job/parallel_job.h"
#include "analyzer/job/text_search.h"
#include "analyzer/job/text_series.h"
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

// The texts, opened, and the data loaded to read them against.
struct JobStart {
  std::vector<common::ByteSource*> texts;
  JobData data;
};

// Opens every text of the run in order, each with its remark on its encoding where `noted`.
std::vector<common::ByteSource*> OpenTexts(JobFiles& files, const JobSettings& settings,
                                           bool noted) {
  std::vector<common::ByteSource*> texts;
  texts.reserve(files.Texts());
  for (size_t text = 0; text < files.Texts(); ++text) {
    files.ChooseText(text);
    texts.push_back(&files.Open(Input::kText));
    if (noted) NoteEncoding(files, *texts.back(), settings.encoding);
  }
  return texts;
}

void NoteEncodings(JobFiles& files, std::span<common::ByteSource* const> texts,
                   const JobSettings& settings) {
  for (size_t text = 0; text < texts.size(); ++text) {
    files.ChooseText(text);
    NoteEncoding(files, *texts[text], settings.encoding);
  }
}

// Every input opens, and the dictionary and the rules are read and checked, before outfile is
// made, so that a missing, mistyped or bad one leaves it alone.
JobStart StartFromFiles(JobFiles& files, const JobSettings& settings, common::ByteSink& console) {
  DataRemarker remarks(files, nullptr);
  const DataInputs data{files.Open(Input::kDictionary), files.Open(Input::kRules)};
  std::vector<common::ByteSource*> texts = OpenTexts(files, settings, true);
  return {std::move(texts), LoadFiles(files, remarks, data, settings, console)};
}

// The image maps and the texts open before the image is checked; then the remarks the data files
// got are told where the run with them tells them, with the loading's lines.
JobStart StartFromImage(JobFiles& files, const JobSettings& settings, common::ByteSink& console) {
  const std::string_view bytes = files.Map(Input::kImage);
  std::vector<common::ByteSource*> texts = OpenTexts(files, settings, false);
  ImageData image = ReadDataImage(bytes, files.Name(Input::kImage));
  const auto tell = [&](Moment moment) {
    for (const DataRemark& remark : image.remarks) {
      if (remark.moment == moment) files.Tell(remark.line);
    }
  };
  Silence silence;
  common::ByteSink& lines = settings.quiet ? silence : console;
  tell(Moment::kWithTheInputs);
  NoteEncodings(files, texts, settings);
  tell(Moment::kDictionaryRead);
  ReportSortedLexicon(*image.loaded.lexicon, lines);
  tell(Moment::kRulesRead);
  ReportRuleBook(*image.loaded.book, lines);
  return {std::move(texts), {std::move(image.loaded), std::move(image.tables)}};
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

// The one search of each text in turn, counting straight into the lexicon.
void SearchAlone(TextSeries& texts, common::ByteSink& console, const SearchTables& tables,
                 const SearchOptions& options, Lexicon& lexicon, const ScanOutputs& scan) {
  LexiconHits hits(lexicon);
  Silence silence;
  for (size_t text = 0; text < texts.Count(); ++text) {
    SearchText(texts.Text(text), tables, options,
               {.outfile = texts.Outfile(text),
                .console = console,
                .progress = scan.progress ? console : silence,
                .hits = hits},
               scan.words, texts.StreamName(text));
  }
  if (scan.words != nullptr) scan.words->Gather();
}

// The bytes of every text, as far as their sources tell them.
size_t SeriesBytes(TextSeries& texts) {
  size_t bytes = 0;
  for (size_t text = 0; text < texts.Count(); ++text) bytes += texts.SizeHint(text);
  return bytes;
}

void AnalyzeTexts(TextSeries& texts, common::ByteSink& console, const JobData& data,
                  const JobSettings& settings, const JobTuning& tuning, const ScanOutputs& scan,
                  const GuessTable* guesses) {
  const int jobs = JobsFor(settings);
  const size_t textBytes = SeriesBytes(texts);
  const size_t cacheBytes = tuning.keptRunBytes.value_or(RunCache::BytesFor(jobs, textBytes));
  // Several searches keep the runs of the texts' common words once for all of them.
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
    // Bytes in their places are for one text's outfile: a series writes its outfiles in order.
    common::PlacedBytes* const placed =
        texts.Count() == 1 && jobs >= tuning.placedJobs && textBytes >= tuning.placedTextBytes
            ? texts.Outfile(0).Bytes().Placed()
            : nullptr;
    AnalyzeInParallel(texts, console, *data.tables, options, *data.loaded.lexicon, jobs,
                      tuning.stretchBytes, scan, placed);
  } else {
    SearchAlone(texts, console, *data.tables, options, *data.loaded.lexicon, scan);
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
  TextSeries texts(files, start.texts, console, *data.loaded.book,
                   {.encoding = settings.encoding,
                    .debugMode = settings.debugMode,
                    .stream = settings.json,
                    .told = settings.series});
  // The page shows the start of the texts: it is kept as they are read.
  if (settings.html) texts.KeepPageText();
  texts.Outfile(0);
  WordOutputs words(*data.loaded.lexicon, texts.Stream(), TableFor(settings));
  const ScanOutputs scan{.progress = !settings.quiet,
                         .words = ReadsWords(settings) ? &words : nullptr};
  // The guesses of the texts' words, and of the page's.
  std::unique_ptr<GuessTable> guesses;
  common::Holding(kConsoleSegment, "not enough memory to analyze the text", [&] {
    if (settings.guess) guesses = std::make_unique<GuessTable>(*data.tables, JobsFor(settings));
    AnalyzeTexts(texts, console, data, settings, tuning, scan, guesses.get());
  });
  texts.Finish();
  if (settings.stats) words.WriteStats(console);
  if (settings.report) WriteReportFile(files, *data.loaded.lexicon, settings.encoding);
  if (settings.table) WriteTableFile(files, words);
  if (settings.html) {
    WritePageFile(files, {.tables = *data.tables,
                          .debugMode = settings.debugMode,
                          .maxForms = settings.maxForms,
                          .encoding = settings.encoding,
                          .text = *texts.PageText(),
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
