// The library's Analyzer over the program's own load and search: the same load reads and checks
// the data, and the same text search searches each word, with memory in place of outfile.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "analyzer/data/data_files.h"
#include "analyzer/data/data_load.h"
#include "analyzer/data/segments.h"
#include "analyzer/job/text_search.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/outputs/word_outputs.h"
#include "analyzer/search/data_image.h"
#include "analyzer/search/run_cache.h"
#include "analyzer/search/search_setup.h"
#include "common/cp866_utf8.h"
#include "common/files.h"
#include "common/stops.h"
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
  std::unique_ptr<EntryStrings> entryStrings;
  AnalyzerOptions options;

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

// Searches every word of a text as the program's single search does, each word's result going
// where analyzer::SearchText's `results` send it; nothing is written but the warnings, on the
// call's console.
template <typename... Results>
void SearchForCaller(const AnalyzerData& data, std::string_view text, analyzer::HitCounter& hits,
                     bool keepsRuns, Results... results) {
  const common::TextEncoding encoding =
      data.Utf8Text() ? common::TextEncoding::kUtf8 : common::TextEncoding::kCp866;
  ConsoleSink console(data.options.console);
  analyzer::Silence outfileBytes, progress;
  common::TextSink outfile(outfileBytes, encoding);
  const analyzer::SearchOptions options{
      .encoding = encoding,
      .cacheBytes = keepsRuns ? analyzer::RunCache::BytesFor(1, text.size()) : 0,
      .maxForms = data.options.maxForms};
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
  SearchForCaller(data, text, nowhere, /*keepsRuns=*/true, &outputs);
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

// Loads the data through the files and makes the search's indexes over them; the console has
// taken every line of the load once it returns.
// Which load this is, from 1: each gives its data its own number.
uint64_t NextLoad() {
  static std::atomic<uint64_t> loads = 0;
  return ++loads;
}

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
    data->entryStrings = std::make_unique<EntryStrings>(*data->loaded.lexicon, data->Utf8Text());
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
    data->entryStrings = std::make_unique<EntryStrings>(*data->loaded.lexicon, data->Utf8Text());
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
  SearchForCaller(data, word, hits, /*keepsRuns=*/false, &reader, &place);
  if (words != 1 || !whole) throw std::invalid_argument("not one word: the text's letters only");
  return analyses;
}

void Analyzer::AnalyzeText(std::string_view text, const std::function<void(const Word&)>& each,
                           UsageCounts* counts) const {
  const AnalyzerData& data = Data();
  UsageHits hits(UsageCounts::HitsOf(counts, data));
  analyzer::TextPlace place;
  WordsToCaller reader(data, place, each);
  SearchForCaller(data, text, hits, /*keepsRuns=*/true, &reader, &place);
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
    word.ForEachEntry([&](int e, std::string_view variant, std::span<const int64_t> rules) {
      TableRow& row = newRow();
      row.entry = Cell(strings.Of(e, EntryStrings::kWord));
      row.classLetter = Cell(strings.Of(e, EntryStrings::kClass));
      row.note = Cell(strings.Of(e, EntryStrings::kNote));
      row.line = data.loaded.lexicon->entries[static_cast<size_t>(e)].lineNumber;
      AppendText(row.variant, variant, utf8);
      for (const int64_t rule : rules) row.rules.push_back(static_cast<int>(rule));
    });
    if (!word.ReachedAny()) newRow();
  });
  return rows;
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
