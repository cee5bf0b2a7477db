// The library's Analyzer over the program's own load and search: the same load reads and checks
// the data, and the same text search searches each word, with memory in place of outfile.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "analyzer/data/data_files.h"
#include "analyzer/data/data_load.h"
#include "analyzer/data/segments.h"
#include "analyzer/job/text_search.h"
#include "analyzer/outputs/usage_report.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/outputs/word_outputs.h"
#include "analyzer/outputs/word_slots.h"
#include "analyzer/search/data_image.h"
#include "analyzer/search/guess.h"
#include "analyzer/search/run_cache.h"
#include "analyzer/search/search_setup.h"
#include "common/cp866_utf8.h"
#include "common/files.h"
#include "common/stops.h"
#include "common/system_calls.h"
#include "cp_tools/analyzer.h"

namespace cp_tools {

using analyzer::Lexicon;
using analyzer::SearchTables;

namespace {

// A path as the files' layer takes names: in UTF-8, which is the path's own bytes on POSIX and its
// wide characters turned into UTF-8 on Windows.
std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// Appends CP866 text as the caller's strings hold it.
void AppendText(std::string& into, std::string_view cp866, bool utf8) {
  if (utf8) {
    common::AppendUtf8(into, cp866);
  } else {
    into.append(cp866);
  }
}

// Each entry's word, class letter and note as the caller's strings hold them. CP866 strings are
// the lexicon's own fields, read where they lie (in an image's mapping too, so that a load from
// it copies nothing); UTF-8 ones are made once at load, so that a word's analyses are copies.
class EntryStrings {
 public:
  enum Field { kWord, kClass, kNote, kFields };

  EntryStrings(const Lexicon& lexicon, bool utf8) : lexicon_(lexicon), utf8_(utf8) {
    if (!utf8) return;
    ends_.reserve(kFields * lexicon.entries.size());
    for (const analyzer::LexEntry& entry : lexicon.entries) {
      for (const Field field : {kWord, kClass, kNote}) {
        AppendText(bytes_, InLexicon(entry, field), utf8);
        ends_.push_back(static_cast<uint32_t>(bytes_.size()));
      }
    }
  }

  std::string_view Of(int entry, Field field) const {
    if (!utf8_) return InLexicon(lexicon_.entries[static_cast<size_t>(entry)], field);
    const size_t i = kFields * static_cast<size_t>(entry) + field;
    const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return {bytes_.data() + begin, ends_[i] - begin};
  }

 private:
  static std::string_view InLexicon(const analyzer::LexEntry& entry, Field field) {
    switch (field) {
      case kWord:
        return entry.word.View();
      case kClass:
        return {&entry.classLetter, 1};
      default:
        return entry.note.View();
    }
  }

  const Lexicon& lexicon_;
  const bool utf8_;
  std::string bytes_;
  std::vector<uint32_t> ends_;
};

}  // namespace

struct AnalyzerData {
  uint64_t load = 0;  // which load made it, for the usage counts made for it
  std::unique_ptr<analyzer::MappedImage> image;  // where the tables lie, for one loaded from it
  std::filesystem::path imagePath;
  analyzer::LoadedData loaded;
  std::unique_ptr<SearchTables> tables;
  std::unique_ptr<const analyzer::GuessTable> guesses;  // over the tables, where guesses are asked
  std::unique_ptr<EntryStrings> entryStrings;
  AnalyzerOptions options;
  // The runs that tallies searched, made by the first and kept for every later one, from any
  // thread: the tallies of many small pieces search a common word once, as one run over them.
  mutable std::once_flag tallyRunsMade;
  mutable std::unique_ptr<analyzer::SharedRunCache> tallyRuns;

  bool Utf8Text() const { return options.text == Encoding::kUtf8; }
};

namespace {

// The line a data file's stop names: its messages read "<file>: stroka N - ...".
int64_t LineOfMessage(std::string_view message) {
  constexpr std::string_view kLine = ": stroka ";
  const size_t at = message.find(kLine);
  if (at == std::string_view::npos) return 0;
  const std::string_view digits = message.substr(at + kLine.size());
  int64_t line = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), line);
  return line;
}

[[noreturn]] void Rethrow(const common::Stop& stop) {
  // A fatal stop's console line tells only a code location; its explanation names the file.
  const std::string message =
      stop.IsFatal() && !stop.explanation.empty() ? stop.explanation : common::ConsoleLine(stop);
  throw AnalyzerError(message, stop.IsFatal() ? 0 : LineOfMessage(stop.message), stop.explanation);
}

// Runs a step of the program's code; its stops become the library's exception.
template <typename Step>
auto Stopping(Step step) {
  try {
    return step();
  } catch (const common::Stop& stop) {
    Rethrow(stop);
  }
}

// The console of a call: the caller's stream, or nothing. A stream that fails to take bytes ends
// the call with an AnalyzerError and is given nothing more; the call flushes it before it returns.
class ConsoleSink final : public common::ByteSink {
 public:
  explicit ConsoleSink(std::ostream* stream) : ByteSink(buffer_, sizeof buffer_), stream_(stream) {}
  // Reached with lines held only when the call ends by an exception, which is the one the caller
  // gets: a failure of the stream here is not told.
  ~ConsoleSink() {
    try {
      Flush();
    } catch (...) {
    }
  }

 private:
  void Deliver(std::string_view bytes) override {
    if (stream_ == nullptr || failed_) return;
    if (!Takes(bytes)) {
      failed_ = true;
      throw AnalyzerError("console: the stream failed", 0,
                          "the stream AnalyzerOptions::console names took no more of the lines "
                          "written on it; give a stream that can be written, or none");
    }
  }

  // Whether the stream took the bytes: it is still good, and threw nothing of its own.
  bool Takes(std::string_view bytes) noexcept {
    try {
      stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return stream_->good();
    } catch (...) {
      return false;
    }
  }

  std::ostream* stream_;
  bool failed_ = false;
  char buffer_[1024];
};

// The data files of a load, known by the names given; remarks on them go to the call's console.
class CallerData : public analyzer::DataFiles {
 public:
  CallerData(std::string_view dictionary, std::string_view rules, ConsoleSink& console)
      : dictionary_(dictionary), rules_(rules), console_(console) {}

  void Note(File file, std::string_view remark) override {
    console_.Write(Name(file));
    console_.Write(": ");
    console_.Write(remark);
    console_.Put('\n');
  }
  std::string_view Name(File file) const override {
    return file == File::kDictionary ? dictionary_ : rules_;
  }

 private:
  std::string dictionary_, rules_;  // kept, as the names may be made for the load (UTF-8)
  ConsoleSink& console_;
};

// The files at the paths given, each opened as the load comes to it. A file the system will not
// open stops the load with the system's error number and the path, which a caller may tell
// apart from data that is wrong.
class DataOnDisk final : public CallerData {
 public:
  DataOnDisk(const std::filesystem::path& dictionary, const std::filesystem::path& rules,
             ConsoleSink& console)
      : CallerData(Utf8Name(dictionary), Utf8Name(rules), console),
        dictionaryPath_(dictionary),
        rulesPath_(rules) {}

  common::ByteSource& Open(File file) override {
    common::InFile& opened = In(file);
    try {
      opened.Open(Name(file));
    } catch (const common::Stop& stop) {
      if (stop.systemError == 0) throw;
      throw AnalyzerError(stop.explanation, stop.explanation, stop.systemError,
                          file == File::kDictionary ? dictionaryPath_ : rulesPath_);
    }
    return opened;
  }
  void Close(File file) override { In(file).Close(); }

 private:
  common::InFile& In(File file) { return file == File::kDictionary ? dictionary_ : rules_; }

  const std::filesystem::path& dictionaryPath_;
  const std::filesystem::path& rulesPath_;
  common::InFile dictionary_{analyzer::kDictionarySegment};
  common::InFile rules_{analyzer::kRulesSegment};
};

// The files' bytes, named as the program names its files where no option names others.
class DataInMemory final : public CallerData {
 public:
  DataInMemory(std::string_view dictionary, std::string_view rules, ConsoleSink& console)
      : CallerData(analyzer::kDictionaryFile, analyzer::kRulesFile, console),
        dictionaryBytes_(dictionary),
        rulesBytes_(rules) {}

  common::ByteSource& Open(File file) override {
    return source_.emplace(file == File::kDictionary ? dictionaryBytes_ : rulesBytes_);
  }
  void Close(File) override {}

 private:
  std::string_view dictionaryBytes_, rulesBytes_;
  std::optional<common::MemorySource> source_;
};

// Counts into the caller's usage counts, or nowhere; other threads may count into them at once.
class UsageHits final : public analyzer::HitCounter {
 public:
  static_assert(std::atomic_ref<int64_t>::required_alignment == alignof(int64_t),
                "a vector's counts are atomic in place");

  explicit UsageHits(std::vector<int64_t>* hits) : hits_(hits) {}
  void Count(int entry) override {
    if (hits_ == nullptr) return;
    std::atomic_ref((*hits_)[static_cast<size_t>(entry - 1)])
        .fetch_add(1, std::memory_order_relaxed);
  }

 private:
  std::vector<int64_t>* hits_;
};

common::TextEncoding TextEncodingOf(Encoding encoding) {
  return encoding == Encoding::kUtf8 ? common::TextEncoding::kUtf8 : common::TextEncoding::kCp866;
}

// Searches every word of a text as the program's single search does, each word's result going
// where analyzer::SearchText's `results` send it; nothing is written but the warnings, on the
// call's console.
template <typename... Results>
void SearchForCaller(const AnalyzerData& data, std::string_view text, Encoding textEncoding,
                     analyzer::HitCounter& hits, bool keepsRuns,
                     analyzer::SharedRunCache* sharedRuns, Results... results) {
  const common::TextEncoding encoding = TextEncodingOf(textEncoding);
  ConsoleSink console(data.options.console);
  analyzer::Silence outfileBytes, progress;
  common::TextSink outfile(outfileBytes, encoding);
  const analyzer::SearchOptions options{
      .encoding = encoding,
      .cacheBytes = keepsRuns ? analyzer::RunCache::BytesFor(1, text.size()) : 0,
      .sharedRuns = sharedRuns,
      .maxForms = data.options.maxForms,
      .guesses = data.guesses.get()};
  common::MemorySource source(text);
  Stopping([&] {
    analyzer::SearchText(
        source, *data.tables, options,
        {.outfile = outfile, .console = console, .progress = progress, .hits = hits}, results...);
  });
  console.Flush();
}

// Searches the text into word outputs that keep its table, runs kept and no hit counted.
void Tabulate(const AnalyzerData& data, std::string_view text, analyzer::WordOutputs& outputs) {
  UsageHits nowhere(nullptr);
  SearchForCaller(data, text, data.options.text, nowhere, /*keepsRuns=*/true, nullptr, &outputs);
  outputs.Gather();
}

void AssignText(std::string& into, std::string_view cp866, bool utf8) {
  into.clear();
  AppendText(into, cp866, utf8);
}

// A cell of the word table from an entry's field as the caller's strings hold it: a tab, CR or
// LF, which would end the cell or the row there, stands as a blank. A word's letters need none.
std::string Cell(std::string_view text) {
  std::string cell(text);
  std::replace_if(
      cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return cell;
}

void AssignEntry(Analysis& analysis, const AnalyzerData& data, int entry) {
  const EntryStrings& strings = *data.entryStrings;
  analysis.entry.assign(strings.Of(entry, EntryStrings::kWord));
  analysis.classLetter.assign(strings.Of(entry, EntryStrings::kClass));
  analysis.note.assign(strings.Of(entry, EntryStrings::kNote));
  analysis.line = data.loaded.lexicon->entries[static_cast<size_t>(entry)].lineNumber;
}

// A guessed entry as an Analysis or a table row holds it: line 0, no variant, the rule that
// derived it, none for the word itself.
template <typename Row>
void AssignGuess(Row& row, std::string_view word, char classLetter, int rule, bool utf8) {
  AssignText(row.entry, word, utf8);
  AssignText(row.classLetter, {&classLetter, 1}, utf8);
  row.note.assign(analyzer::kGuessNote);
  row.line = 0;
  row.variant.clear();
  row.rules.assign(rule != 0 ? 1 : 0, rule);
}

// Gives each word's result to the caller as a Word, the same one each time, so that its strings
// keep their storage from word to word.
class WordsToCaller final : public analyzer::WordResultReader {
 public:
  WordsToCaller(const AnalyzerData& data, const analyzer::TextPlace& place,
                const std::function<void(const Word&)>& each)
      : data_(data), utf8_(data.Utf8Text()), place_(place), each_(each) {}

  void Read(const analyzer::WordResult& result) override {
    word_.offset = place_.offset;
    word_.text.assign(place_.letters);
    AssignText(word_.word, result.Word().View(), utf8_);
    size_t count = 0;
    result.ForEachEntry(
        [&](int e, const analyzer::TextWord& variant, std::span<const int32_t> rules) {
          if (count == word_.analyses.size()) word_.analyses.emplace_back();
          Analysis& analysis = word_.analyses[count++];
          AssignEntry(analysis, data_, e);
          AssignText(analysis.variant, variant.View(), utf8_);
          analysis.rules.assign(rules.begin(), rules.end());
        });
    for (const analyzer::GuessedEntry& guess : result.Guesses()) {
      if (count == word_.analyses.size()) word_.analyses.emplace_back();
      AssignGuess(word_.analyses[count++], guess.word.View(), guess.classLetter, guess.rule, utf8_);
    }
    word_.analyses.resize(count);
    each_(word_);
  }

 private:
  const AnalyzerData& data_;
  const bool utf8_;
  const analyzer::TextPlace& place_;
  const std::function<void(const Word&)>& each_;
  Word word_;
};

// The rows of the table whose entries the outputs keep, in its order.
std::vector<TableRow> RowsOf(const AnalyzerData& data, const analyzer::WordOutputs& outputs) {
  const bool utf8 = data.Utf8Text();
  const EntryStrings& strings = *data.entryStrings;
  std::vector<TableRow> rows;
  outputs.ForEachTableWord([&](int64_t count, const analyzer::LoggedWord& word) {
    std::string letters;
    AppendText(letters, word.Word(), utf8);
    const auto newRow = [&]() -> TableRow& {
      TableRow& row = rows.emplace_back();
      row.count = count;
      row.word = letters;
      return row;
    };
    const size_t wordRows = rows.size();
    word.ForEachEntry([&](int e, std::string_view variant, std::span<const int64_t> rules) {
      TableRow& row = newRow();
      row.entry = Cell(strings.Of(e, EntryStrings::kWord));
      row.classLetter = Cell(strings.Of(e, EntryStrings::kClass));
      row.note = Cell(strings.Of(e, EntryStrings::kNote));
      row.line = data.loaded.lexicon->entries[static_cast<size_t>(e)].lineNumber;
      AppendText(row.variant, variant, utf8);
      for (const int64_t rule : rules) row.rules.push_back(static_cast<int>(rule));
    });
    word.ForEachGuess([&](const analyzer::LoggedWord::Guess& guess) {
      AssignGuess(newRow(), guess.word, guess.classLetter, guess.rule, utf8);
    });
    if (rows.size() == wordRows) newRow();
  });
  return rows;
}

}  // namespace

AnalyzerError::AnalyzerError(const std::string& message, int64_t line, std::string explanation)
    : std::runtime_error(message), line_(line), explanation_(std::move(explanation)) {}

AnalyzerError::AnalyzerError(const std::string& message, std::string explanation, int systemError,
                             std::filesystem::path file)
    : std::runtime_error(message),
      line_(0),
      explanation_(std::move(explanation)),
      systemError_(systemError),
      file_(std::move(file)) {}

UsageCounts::UsageCounts(const Analyzer& analyzer)
    : load_(analyzer.Data().load), hits_(static_cast<size_t>(analyzer.EntryCount()), 0) {}

std::vector<int64_t>* UsageCounts::HitsOf(UsageCounts* counts, const AnalyzerData& data) {
  if (counts == nullptr) return nullptr;
  if (counts->load_ != data.load) {
    throw std::invalid_argument("UsageCounts made for another Analyzer");
  }
  return &counts->hits_;
}

Analyzer::Analyzer(std::unique_ptr<const AnalyzerData> data) : data_(std::move(data)) {}
Analyzer::Analyzer(Analyzer&&) noexcept = default;
Analyzer& Analyzer::operator=(Analyzer&&) noexcept = default;
Analyzer::~Analyzer() = default;

struct KeptRuns::Store {
  explicit Store(size_t bytes) : runs(bytes) {}
  analyzer::SharedRunCache runs;
};

KeptRuns::KeptRuns(const Analyzer& analyzer, size_t textBytes)
    : load_(analyzer.Data().load),
      store_(std::make_unique<Store>(analyzer::RunCache::SharedBytes(textBytes))) {}
KeptRuns::KeptRuns(KeptRuns&&) noexcept = default;
KeptRuns& KeptRuns::operator=(KeptRuns&&) noexcept = default;
KeptRuns::~KeptRuns() = default;

KeptRuns::Store* KeptRuns::StoreOf(KeptRuns* kept, const AnalyzerData& data) {
  if (kept == nullptr) return nullptr;
  if (kept->load_ != data.load) throw std::invalid_argument("KeptRuns made for another Analyzer");
  return kept->store_.get();
}

const AnalyzerData& Analyzer::Data() const {
  if (data_ == nullptr) throw std::logic_error("a moved-from Analyzer holds no data");
  return *data_;
}

namespace {

void CheckOptions(const AnalyzerOptions& options) {
  if (options.maxForms < 1) {
    throw std::invalid_argument(
        "AnalyzerOptions::maxForms: the bound on a word's forms is a whole number from 1");
  }
}

// The system reads a file's name up to its first NUL byte: a path holding one names no file.
void CheckPath(const std::filesystem::path& path, std::string_view file) {
  if (path.native().find('\0') != std::string::npos) {
    throw std::invalid_argument("the " + std::string(file) + "'s path holds a NUL byte");
  }
}

// Which load this is, from 1: each gives its data its own number.
uint64_t NextLoad() {
  static std::atomic<uint64_t> loads = 0;
  return ++loads;
}

// What a load makes over the search tables, however it read them: the guesses' table sorted on
// every processor the process may use.
void MakeTheRest(AnalyzerData& data) {
  if (data.options.guess) {
    data.guesses =
        std::make_unique<analyzer::GuessTable>(*data.tables, common::sys::UsableProcessors());
  }
  data.entryStrings = std::make_unique<EntryStrings>(*data.loaded.lexicon, data.Utf8Text());
}

// Loads the data through the files and makes the search's indexes over them; the console has
// taken every line of the load once it returns.
std::unique_ptr<AnalyzerData> Load(analyzer::DataFiles& files, ConsoleSink& console,
                                   const AnalyzerOptions& options) {
  std::unique_ptr<AnalyzerData> loaded = Stopping([&] {
    auto data = std::make_unique<AnalyzerData>();
    data->load = NextLoad();
    data->options = options;
    data->loaded =
        analyzer::LoadData(files,
                           options.data == Encoding::kUtf8 ? analyzer::DataEncoding::kUtf8
                                                           : analyzer::DataEncoding::kCp866,
                           console);
    data->tables = analyzer::MakeSearchTables(*data->loaded.lexicon, *data->loaded.book);
    MakeTheRest(*data);
    return data;
  });
  console.Flush();
  return loaded;
}

// Maps and checks the image and reads its tables in place; the remarks its data files got and
// the loading's counts go to the console in the order a load of the files writes them.
std::unique_ptr<AnalyzerData> LoadImage(const std::filesystem::path& path, ConsoleSink& console,
                                        const AnalyzerOptions& options) {
  std::unique_ptr<AnalyzerData> loaded = Stopping([&] {
    auto data = std::make_unique<AnalyzerData>();
    data->load = NextLoad();
    data->options = options;
    data->imagePath = path;
    // As with the data files, an image the system would not open or map stops the load with the
    // system's error number and the path.
    try {
      data->image = analyzer::OpenDataImage(Utf8Name(path));
    } catch (const common::Stop& stop) {
      if (stop.systemError == 0) throw;
      throw AnalyzerError(stop.explanation, stop.explanation, stop.systemError, path);
    }
    analyzer::ImageData& image = data->image->data;
    const auto tell = [&](analyzer::DataRemark::Moment moment) {
      for (const analyzer::DataRemark& remark : image.remarks) {
        if (remark.moment != moment) continue;
        console.Write(remark.line);
        console.Put('\n');
      }
    };
    using Moment = analyzer::DataRemark::Moment;
    tell(Moment::kWithTheInputs);
    tell(Moment::kDictionaryRead);
    analyzer::ReportSortedLexicon(*image.loaded.lexicon, console);
    tell(Moment::kRulesRead);
    analyzer::ReportRuleBook(*image.loaded.book, console);
    data->loaded = std::move(image.loaded);
    data->tables = std::move(image.tables);
    MakeTheRest(*data);
    return data;
  });
  console.Flush();
  return loaded;
}

}  // namespace

Analyzer Analyzer::FromFiles(const std::filesystem::path& dictionary,
                             const std::filesystem::path& rules, const AnalyzerOptions& options) {
  CheckOptions(options);
  CheckPath(dictionary, "dictionary");
  CheckPath(rules, "rule book");
  ConsoleSink console(options.console);
  DataOnDisk files(dictionary, rules, console);
  return Analyzer(Load(files, console, options));
}

Analyzer Analyzer::FromBytes(std::string_view dictionary, std::string_view rules,
                             const AnalyzerOptions& options) {
  CheckOptions(options);
  ConsoleSink console(options.console);
  DataInMemory files(dictionary, rules, console);
  return Analyzer(Load(files, console, options));
}

Analyzer Analyzer::FromImage(const std::filesystem::path& image, const AnalyzerOptions& options) {
  CheckOptions(options);
  CheckPath(image, "image");
  ConsoleSink console(options.console);
  return Analyzer(LoadImage(image, console, options));
}

bool Analyzer::Guesses() const {
  return Data().options.guess;
}

const std::filesystem::path* Analyzer::ImagePath() const {
  return data_->image ? &data_->imagePath : nullptr;
}

std::vector<Analysis> Analyzer::Analyze(std::string_view word, UsageCounts* counts) const {
  std::vector<Analysis> analyses;
  const AnalyzerData& data = Data();
  int words = 0;
  bool whole = false;
  UsageHits hits(UsageCounts::HitsOf(counts, data));
  analyzer::TextPlace place;
  const std::function<void(const Word&)> each = [&](const Word& found) {
    ++words;
    whole = found.text.size() == word.size();
    analyses = found.analyses;
  };
  WordsToCaller reader(data, place, each);
  SearchForCaller(data, word, data.options.text, hits, /*keepsRuns=*/false, nullptr, &reader,
                  &place);
  if (words != 1 || !whole) throw std::invalid_argument("not one word: the text's letters only");
  return analyses;
}

void Analyzer::AnalyzeText(std::string_view text, const std::function<void(const Word&)>& each,
                           UsageCounts* counts, KeptRuns* kept) const {
  const AnalyzerData& data = Data();
  UsageHits hits(UsageCounts::HitsOf(counts, data));
  KeptRuns::Store* const store = KeptRuns::StoreOf(kept, data);
  analyzer::TextPlace place;
  WordsToCaller reader(data, place, each);
  SearchForCaller(data, text, data.options.text, hits, /*keepsRuns=*/true,
                  store == nullptr ? nullptr : &store->runs, &reader, &place);
}

std::vector<Word> Analyzer::AnalyzeText(std::string_view text, UsageCounts* counts) const {
  std::vector<Word> words;
  AnalyzeText(
      text, [&](const Word& word) { words.push_back(word); }, counts);
  return words;
}

std::string Analyzer::WordTable(std::string_view text) const {
  const AnalyzerData& data = Data();
  analyzer::WordOutputs outputs(*data.loaded.lexicon, nullptr, analyzer::WordOutputs::Table::kRows);
  Tabulate(data, text, outputs);
  common::MemorySink table;
  outputs.WriteTable(table);
  return table.Bytes();
}

std::vector<TableRow> Analyzer::TableRows(std::string_view text) const {
  const AnalyzerData& data = Data();
  analyzer::WordOutputs outputs(*data.loaded.lexicon, nullptr,
                                analyzer::WordOutputs::Table::kEntries);
  Tabulate(data, text, outputs);
  return RowsOf(data, outputs);
}

namespace {

// Counts by entry that a search or a merge adds to, and gives as the entries reached with their
// counts: over a count for every entry that this thread keeps, all 0 between uses, so that a
// small text's tally costs what it reaches, not the dictionary's size. One at a time on a thread.
class ReachedCounts {
 public:
  explicit ReachedCounts(int32_t entries) : counts_(OfThisThread()) {
    if (counts_.size() < static_cast<size_t>(entries)) counts_.resize(static_cast<size_t>(entries));
  }
  ReachedCounts(const ReachedCounts&) = delete;
  ReachedCounts& operator=(const ReachedCounts&) = delete;
  ~ReachedCounts() {
    for (const int32_t entry : touched_) counts_[static_cast<size_t>(entry)] = 0;
  }

  void Add(int32_t entry, int64_t hits) {
    int64_t& count = counts_[static_cast<size_t>(entry)];
    if (count == 0) touched_.push_back(entry);
    count += hits;
  }
  // The entries reached, in order, and their counts.
  void Give(std::vector<int32_t>& entries, std::vector<int64_t>& hits) {
    std::sort(touched_.begin(), touched_.end());
    entries = touched_;
    hits.clear();
    hits.reserve(touched_.size());
    for (const int32_t entry : touched_) hits.push_back(counts_[static_cast<size_t>(entry)]);
  }

 private:
  static std::vector<int64_t>& OfThisThread() {
    thread_local std::vector<int64_t> counts;
    return counts;
  }

  std::vector<int64_t>& counts_;
  std::vector<int32_t> touched_;
};

// The search's hits, entry by entry from 1, into the counts.
class TallyHits final : public analyzer::HitCounter {
 public:
  explicit TallyHits(ReachedCounts& counts) : counts_(counts) {}
  void Count(int entry) override { counts_.Add(entry - 1, 1); }

 private:
  ReachedCounts& counts_;
};

}  // namespace

// What the library reads of a tally and how it makes one.
struct TallyParts {
  // The tally's words as a word log, each logged as many times as the tally counts it.
  static analyzer::WordLog Log(const Tally& tally) {
    analyzer::WordLog log;
    log.numbers = tally.numbers_;
    log.letters = tally.letters_;
    log.words = tally.words_;
    return log;
  }

  // The words the outputs keep the entries of, with the counts they have there, and the hits.
  static Tally Of(const analyzer::WordOutputs& outputs, int32_t entryCount, ReachedCounts& hits) {
    Tally tally;
    outputs.ForEachKeptWord([&](int64_t count, const analyzer::LoggedWord& word) {
      const std::span<const int64_t> numbers = word.OwnNumbers();
      tally.numbers_.insert(tally.numbers_.end(), numbers.begin(), numbers.end());
      tally.numbers_[tally.numbers_.size() - numbers.size() + analyzer::LoggedWord::kCount] = count;
      tally.letters_.append(word.OwnLetters());
      Count(tally, word, count);
    });
    tally.entryCount_ = entryCount;
    hits.Give(tally.reached_, tally.reachedHits_);
    return tally;
  }

  static void Count(Tally& tally, const analyzer::LoggedWord& word, int64_t count) {
    tally.words_ += count;
    if (word.ReachedAny()) tally.found_ += count;
  }

  // Adds the tally's hits to the counts.
  static void AddHits(const Tally& tally, ReachedCounts& counts) {
    for (size_t i = 0; i < tally.reached_.size(); ++i) {
      counts.Add(tally.reached_[i], tally.reachedHits_[i]);
    }
  }

  static int32_t EntryCount(const Tally& tally) { return tally.entryCount_; }
  static std::vector<int64_t>& Numbers(Tally& tally) { return tally.numbers_; }
  static std::string& Letters(Tally& tally) { return tally.letters_; }
  static std::vector<int32_t>& Reached(Tally& tally) { return tally.reached_; }
  static std::vector<int64_t>& ReachedHits(Tally& tally) { return tally.reachedHits_; }
  static void SetEntryCount(Tally& tally, int32_t entries) { tally.entryCount_ = entries; }
};

namespace {

// A tally's bytes: a mark, the sizes of its parts, its words' numbers and letters, and the
// entries reached with their counts, each number in this machine's byte order.
constexpr std::string_view kTallyMark = "cp_tools tally 2\n";

[[noreturn]] void NotATally(std::string_view what) {
  throw std::invalid_argument("not a tally's bytes: " + std::string(what));
}

// Reads a tally's bytes from the start, each read checked against their end.
class TallyBytes {
 public:
  explicit TallyBytes(std::string_view bytes) : rest_(bytes) {}

  std::string_view Take(size_t size, std::string_view what) {
    if (size > rest_.size()) NotATally(what);
    const std::string_view taken = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return taken;
  }
  // A count of items of `itemBytes` bytes each, which the bytes left can hold.
  size_t Size(size_t itemBytes, std::string_view what) {
    const int64_t size = Number(what);
    if (size < 0 || static_cast<uint64_t>(size) > rest_.size() / itemBytes) NotATally(what);
    return static_cast<size_t>(size);
  }
  int64_t Number(std::string_view what) {
    int64_t number;
    std::memcpy(&number, Take(sizeof number, what).data(), sizeof number);
    return number;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

void PutNumber(std::string& into, int64_t number) {
  into.append(reinterpret_cast<const char*>(&number), sizeof number);
}

// Whether numbers[at, at + count) lie within the numbers and each is from `least` to `most`.
bool NumbersIn(std::span<const int64_t> numbers, size_t at, size_t count, int64_t least,
               int64_t most) {
  if (at > numbers.size() || count > numbers.size() - at) return false;
  return std::all_of(numbers.begin() + static_cast<ptrdiff_t>(at),
                     numbers.begin() + static_cast<ptrdiff_t>(at + count),
                     [&](int64_t n) { return n >= least && n <= most; });
}

// Checks the entries of a word whose header is at `at`: each an entry of the dictionary, its
// variant's letters and its rules within what the header gives them.
void CheckEntries(std::span<const int64_t> numbers, size_t at, int64_t entries,
                  int64_t entryCount) {
  using analyzer::LoggedWord;
  const auto header = numbers.subspan(at, LoggedWord::kHeaderNumbers);
  size_t next = at + LoggedWord::kHeaderNumbers;
  const size_t end = next + static_cast<size_t>(header[LoggedWord::kEntryNumbers]);
  int64_t variantLetters = 0;
  for (int64_t i = 0; i < entries; ++i) {
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
    if (next > end || !NumbersIn(numbers.first(end), next, 3, 0, kMost)) NotATally("an entry");
    if (numbers[next] < 1 || numbers[next] > entryCount) NotATally("an entry's number");
    variantLetters += numbers[next + 1];
    const auto rules = static_cast<size_t>(numbers[next + 2]);
    if (!NumbersIn(numbers.first(end), next + 3, rules, 1, kMost)) NotATally("an entry's rules");
    next += 3 + rules;
  }
  if (next != end || variantLetters != header[LoggedWord::kVariantLetters]) {
    NotATally("a word's entries");
  }
}

// Checks the guesses of a word whose header is at `at`, after its entries: each a class letter, a
// word's length within what the header gives the guesses' letters, and a rule's number.
void CheckGuesses(std::span<const int64_t> numbers, size_t at) {
  using analyzer::LoggedWord;
  const auto header = numbers.subspan(at, LoggedWord::kHeaderNumbers);
  const size_t begin =
      at + LoggedWord::kHeaderNumbers + static_cast<size_t>(header[LoggedWord::kEntryNumbers]);
  const auto guesses = static_cast<size_t>(header[LoggedWord::kGuesses]);
  if (guesses > (numbers.size() - begin) / LoggedWord::kGuessNumbers) NotATally("a word's guesses");
  int64_t letters = 0;
  for (size_t next = begin; next < begin + guesses * LoggedWord::kGuessNumbers;
       next += LoggedWord::kGuessNumbers) {
    constexpr int64_t kMostLetters = std::numeric_limits<unsigned char>::max();
    if (!NumbersIn(numbers, next, 1, std::numeric_limits<signed char>::min(), kMostLetters) ||
        !NumbersIn(numbers, next + 1, 1, 1, kMostLetters) ||
        !NumbersIn(numbers, next + 2, 1, 0, std::numeric_limits<int32_t>::max())) {
      NotATally("a guess");
    }
    letters += numbers[next + 1];
  }
  if (letters != header[LoggedWord::kGuessLetters]) NotATally("a word's guesses");
}

// Checks every word of the tally, whose entries are those of its dictionary, and counts its words.
void CheckWords(Tally& tally) {
  using analyzer::LoggedWord;
  const std::span<const int64_t> numbers = TallyParts::Numbers(tally);
  const std::string_view letters = TallyParts::Letters(tally);
  size_t at = 0, lettersAt = 0;
  while (at < numbers.size()) {
    constexpr int64_t kMostLetters = std::numeric_limits<unsigned char>::max();
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
    if (!NumbersIn(numbers, at + LoggedWord::kCount, 1, 1, std::numeric_limits<int64_t>::max()) ||
        !NumbersIn(numbers, at + LoggedWord::kLetters, 1, 1, kMostLetters) ||
        !NumbersIn(numbers, at + LoggedWord::kEntries, 3, 0, kMost) ||
        !NumbersIn(numbers, at + LoggedWord::kGuesses, 2, 0, kMost) ||
        !NumbersIn(numbers, at + LoggedWord::kGuessedCase, 1, 0, 1)) {
      NotATally("a word's header");
    }
    const auto header = numbers.subspan(at, LoggedWord::kHeaderNumbers);
    if (static_cast<size_t>(header[LoggedWord::kEntryNumbers]) >
        numbers.size() - at - LoggedWord::kHeaderNumbers) {
      NotATally("a word's entries");
    }
    CheckEntries(numbers, at, header[LoggedWord::kEntries], TallyParts::EntryCount(tally));
    CheckGuesses(numbers, at);
    const auto wordLetters = static_cast<size_t>(header[LoggedWord::kLetters]);
    const auto ownLetters = wordLetters + static_cast<size_t>(header[LoggedWord::kVariantLetters]) +
                            static_cast<size_t>(header[LoggedWord::kGuessLetters]);
    if (ownLetters > letters.size() - lettersAt) NotATally("a word's letters");
    // The hash is the letters', made here so that the merge finds the word again.
    TallyParts::Numbers(tally)[at + LoggedWord::kHash] =
        static_cast<int64_t>(analyzer::HashOfWord(letters.substr(lettersAt, wordLetters)));
    const LoggedWord word(numbers.subspan(at), letters.substr(lettersAt));
    TallyParts::Count(tally, word, word.Count());
    at += word.Numbers();
    lettersAt += word.Letters();
  }
  if (lettersAt != letters.size()) NotATally("letters beyond the words");
}

// The entries reached, each of the dictionary, in order, with counts from 1.
void ReadHits(TallyBytes& in, size_t reached, Tally& tally) {
  std::vector<int32_t>& entries = TallyParts::Reached(tally);
  std::vector<int64_t>& hits = TallyParts::ReachedHits(tally);
  int64_t last = -1;
  for (size_t i = 0; i < reached; ++i) {
    const int64_t entry = in.Number("an entry reached");
    const int64_t count = in.Number("an entry's count");
    if (entry <= last || entry >= TallyParts::EntryCount(tally) || count < 1) {
      NotATally("an entry reached");
    }
    entries.push_back(static_cast<int32_t>(entry));
    hits.push_back(count);
    last = entry;
  }
}

// The counts are for the entries of the data: a tally made with no word has none.
void CheckFor(const Tally& tally, const AnalyzerData& data) {
  const int32_t entries = TallyParts::EntryCount(tally);
  if (entries != 0 && entries != data.loaded.lexicon->Count()) {
    throw std::invalid_argument("a Tally made for a dictionary of another size");
  }
}

// A table's outputs over the tally's words, in the order of their first appearance, after those
// taken before; to be gathered once every tally is taken.
void TakeWords(const Tally& tally, analyzer::WordOutputs& outputs) {
  analyzer::WordLog log = TallyParts::Log(tally);
  outputs.Take(log);
}

}  // namespace

std::vector<int64_t> Tally::Hits() const {
  std::vector<int64_t> hits(static_cast<size_t>(entryCount_), 0);
  for (size_t i = 0; i < reached_.size(); ++i) {
    hits[static_cast<size_t>(reached_[i])] = reachedHits_[i];
  }
  return hits;
}

std::string Tally::Bytes() const {
  std::string bytes(kTallyMark);
  for (const size_t size :
       {numbers_.size(), letters_.size(), static_cast<size_t>(entryCount_), reached_.size()}) {
    PutNumber(bytes, static_cast<int64_t>(size));
  }
  bytes.append(reinterpret_cast<const char*>(numbers_.data()), numbers_.size() * sizeof(int64_t));
  bytes.append(letters_);
  for (size_t i = 0; i < reached_.size(); ++i) {
    PutNumber(bytes, reached_[i]);
    PutNumber(bytes, reachedHits_[i]);
  }
  return bytes;
}

Tally Tally::FromBytes(std::string_view bytes) {
  TallyBytes in(bytes);
  if (in.Take(kTallyMark.size(), "its mark") != kTallyMark) NotATally("its mark");
  const size_t numbers = in.Size(sizeof(int64_t), "the count of numbers");
  const size_t letters = in.Size(1, "the count of letters");
  const int64_t entries = in.Number("the count of entries");
  const size_t reached = in.Size(2 * sizeof(int64_t), "the count of entries reached");
  if (entries < 0 || entries > std::numeric_limits<int32_t>::max() ||
      reached > static_cast<size_t>(entries)) {
    NotATally("the count of entries");
  }
  Tally tally;
  TallyParts::SetEntryCount(tally, static_cast<int32_t>(entries));
  const std::string_view numberBytes = in.Take(numbers * sizeof(int64_t), "the numbers");
  std::vector<int64_t>& own = TallyParts::Numbers(tally);
  own.resize(numbers);
  if (numbers != 0) std::memcpy(own.data(), numberBytes.data(), numberBytes.size());
  TallyParts::Letters(tally) = in.Take(letters, "the letters");
  ReadHits(in, reached, tally);
  if (!in.AtEnd()) NotATally("bytes after its end");
  CheckWords(tally);
  return tally;
}

Tally Analyzer::TallyText(std::string_view text, Encoding encoding) const {
  const AnalyzerData& data = Data();
  analyzer::WordOutputs outputs(*data.loaded.lexicon, nullptr,
                                analyzer::WordOutputs::Table::kEntries);
  ReachedCounts hits(EntryCount());
  TallyHits counting(hits);
  std::call_once(data.tallyRunsMade, [&] {
    // As large as the shared store of a parallel run over a long text.
    data.tallyRuns = std::make_unique<analyzer::SharedRunCache>(
        analyzer::RunCache::SharedBytes(std::numeric_limits<size_t>::max() / 2));
  });
  SearchForCaller(data, text, encoding, counting, /*keepsRuns=*/true, data.tallyRuns.get(),
                  &outputs);
  outputs.Gather();
  return TallyParts::Of(outputs, EntryCount(), hits);
}

Tally Analyzer::Merge(const std::vector<Tally>& inOrder) const {
  const AnalyzerData& data = Data();
  analyzer::WordOutputs outputs(*data.loaded.lexicon, nullptr,
                                analyzer::WordOutputs::Table::kEntries);
  ReachedCounts hits(EntryCount());
  int32_t entries = 0;
  for (const Tally& tally : inOrder) {
    CheckFor(tally, data);
    TakeWords(tally, outputs);
    TallyParts::AddHits(tally, hits);
    entries = std::max(entries, TallyParts::EntryCount(tally));
  }
  outputs.Gather();
  return TallyParts::Of(outputs, entries, hits);
}

std::string Analyzer::WordTable(const Tally& tally) const {
  const AnalyzerData& data = Data();
  CheckFor(tally, data);
  analyzer::WordOutputs outputs(*data.loaded.lexicon, nullptr, analyzer::WordOutputs::Table::kRows);
  TakeWords(tally, outputs);
  outputs.Gather();
  common::MemorySink table;
  outputs.WriteTable(table);
  return table.Bytes();
}

std::vector<TableRow> Analyzer::TableRows(const Tally& tally) const {
  const AnalyzerData& data = Data();
  CheckFor(tally, data);
  analyzer::WordOutputs outputs(*data.loaded.lexicon, nullptr,
                                analyzer::WordOutputs::Table::kEntries);
  TakeWords(tally, outputs);
  outputs.Gather();
  return RowsOf(data, outputs);
}

std::string Analyzer::UsageReport(const Tally& tally, Encoding encoding) const {
  const AnalyzerData& data = Data();
  CheckFor(tally, data);
  std::vector<int64_t> hits = tally.Hits();
  hits.resize(static_cast<size_t>(EntryCount()));
  common::MemorySink bytes;
  common::TextSink report(bytes, TextEncodingOf(encoding));
  Stopping([&] { analyzer::WriteUsageReport(*data.loaded.lexicon, hits, report); });
  return bytes.Bytes();
}

std::vector<DictionaryEntry> Analyzer::Entries() const {
  const AnalyzerData& data = Data();
  std::vector<DictionaryEntry> entries;
  entries.reserve(static_cast<size_t>(EntryCount()));
  for (int e = 1; e <= EntryCount(); ++e) {
    Analysis analysis;
    AssignEntry(analysis, data, e);
    entries.push_back({std::move(analysis.entry), std::move(analysis.classLetter),
                       std::move(analysis.note), analysis.line});
  }
  return entries;
}

int Analyzer::EntryCount() const {
  return Data().loaded.lexicon->Count();
}

int Analyzer::RuleCount() const {
  return Data().loaded.book->Count();
}

}  // namespace cp_tools
