// The library's Analyzer over the program's own loading and search: the same readers and checks
// load the data, and the same word search searches each word, with memory in place of outfile.

#include <charconv>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "analyzer/data/data_files.h"
#include "analyzer/data/lexicon.h"
#include "analyzer/data/rule_book.h"
#include "analyzer/data/utf8_data_file.h"
#include "analyzer/job/job.h"
#include "analyzer/job/segments.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/outputs/word_outputs.h"
#include "analyzer/search/run_cache.h"
#include "analyzer/search/search_setup.h"
#include "analyzer/search/word_level_search.h"
#include "analyzer/text/scanner.h"
#include "common/cp866_utf8.h"
#include "common/files.h"
#include "common/stops.h"
#include "cp_tools/analyzer.h"

namespace cp_tools {

using analyzer::Lexicon;
using analyzer::RuleBook;
using analyzer::SearchTables;

namespace {

void AppendText(std::string& into, std::string_view cp866, bool utf8);

// Each entry's word, class letter and note as the caller's strings hold them, made once at load,
// so that a word's analyses are copies of them.
class EntryStrings {
 public:
  enum Field { kWord, kClass, kNote, kFields };

  EntryStrings(const Lexicon& lexicon, bool utf8) {
    ends_.reserve(kFields * lexicon.entries.size());
    for (const analyzer::LexEntry& entry : lexicon.entries) {
      for (const std::string_view field :
           {entry.word.View(), std::string_view(&entry.classLetter, 1), entry.note.View()}) {
        AppendText(bytes_, field, utf8);
        ends_.push_back(static_cast<uint32_t>(bytes_.size()));
      }
    }
  }

  std::string_view Of(int entry, Field field) const {
    const size_t i = kFields * static_cast<size_t>(entry) + field;
    const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return {bytes_.data() + begin, ends_[i] - begin};
  }

 private:
  std::string bytes_;
  std::vector<uint32_t> ends_;
};

}  // namespace

struct AnalyzerData {
  std::unique_ptr<Lexicon> lexicon;
  std::unique_ptr<RuleBook> book;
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

// The console of a call: the caller's stream, or nothing.
class ConsoleSink final : public common::ByteSink {
 public:
  explicit ConsoleSink(std::ostream* stream) : ByteSink(buffer_, sizeof buffer_), stream_(stream) {}
  ~ConsoleSink() { Flush(); }

 private:
  void Deliver(std::string_view bytes) override {
    if (stream_ != nullptr)
      stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::ostream* stream_;
  char buffer_[1024];
};

void Tell(ConsoleSink& console, std::string_view name, std::string_view remark) {
  if (remark.empty()) return;
  console.Write(name);
  console.Write(": ");
  console.Write(remark);
  console.Put('\n');
}

std::unique_ptr<Lexicon> LoadLexicon(common::ByteSource& file, std::string_view name, bool utf8,
                                     ConsoleSink& console) {
  auto lexicon = std::make_unique<Lexicon>();
  const analyzer::DataEnd end = analyzer::ReadDataFile(
      file, name, utf8,
      [&](common::ByteSource& bytes) { return analyzer::ReadLexicon(bytes, *lexicon, name); });
  Tell(console, name, analyzer::CutShortRemark(end));
  analyzer::FinishLexicon(*lexicon, console);
  return lexicon;
}

std::unique_ptr<RuleBook> LoadRuleBook(common::ByteSource& file, std::string_view name, bool utf8,
                                       ConsoleSink& console) {
  auto book = std::make_unique<RuleBook>();
  const analyzer::DataEnd end = analyzer::ReadDataFile(
      file, name, utf8,
      [&](common::ByteSource& bytes) { return analyzer::ReadRuleBook(bytes, *book, name); });
  Tell(console, name, analyzer::CutShortRemark(end));
  analyzer::ReportRuleBook(*book, console);
  return book;
}

// Counts into the caller's usage counts, or nowhere.
class UsageHits final : public analyzer::HitCounter {
 public:
  explicit UsageHits(std::vector<int64_t>* hits) : hits_(hits) {}
  void Count(int entry) override {
    if (hits_ != nullptr) ++(*hits_)[static_cast<size_t>(entry - 1)];
  }

 private:
  std::vector<int64_t>* hits_;
};

// Searches every word of a text as the program's single search does, each word's result going
// to `reader`; with a place, the scanner keeps each word's place in it.
void SearchText(const AnalyzerData& data, std::string_view text, analyzer::HitCounter& hits,
                analyzer::WordResultReader& reader, analyzer::TextPlace* place, bool keepsRuns) {
  const bool utf8 = data.Utf8Text();
  ConsoleSink console(data.options.console);
  analyzer::Silence outfileBytes, progress;
  common::TextSink outfile(outfileBytes, utf8);
  const analyzer::SearchOptions options{
      .utf8 = utf8,
      .cacheBytes = keepsRuns ? analyzer::RunCache::BytesFor(1, text.size()) : 0,
      .maxForms = data.options.maxForms};
  analyzer::WordLevelSearch search(*data.tables, options, hits, outfileBytes, console);
  search.ReadResultsWith(reader);
  common::MemorySource source(text);
  Stopping([&] { analyzer::ScanText(source, outfile, progress, search, utf8, place); });
}

// Appends CP866 text as the caller's strings hold it.
void AppendText(std::string& into, std::string_view cp866, bool utf8) {
  if (!utf8) {
    into.append(cp866);
    return;
  }
  constexpr size_t kLongestCharacter = 3;
  const size_t start = into.size();
  into.resize(start + kLongestCharacter * cp866.size());
  char* at = into.data() + start;
  for (const char byte : cp866) {
    const std::string_view character = common::Utf8OfCp866(static_cast<unsigned char>(byte));
    std::memcpy(at, character.data(), character.size());
    at += character.size();
  }
  into.resize(static_cast<size_t>(at - into.data()));
}

void AssignText(std::string& into, std::string_view cp866, bool utf8) {
  into.clear();
  AppendText(into, cp866, utf8);
}

void AssignEntry(Analysis& analysis, const AnalyzerData& data, int entry) {
  const EntryStrings& strings = *data.entryStrings;
  analysis.entry.assign(strings.Of(entry, EntryStrings::kWord));
  analysis.classLetter.assign(strings.Of(entry, EntryStrings::kClass));
  analysis.note.assign(strings.Of(entry, EntryStrings::kNote));
  analysis.line = data.lexicon->entries[static_cast<size_t>(entry)].lineNumber;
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

UsageCounts::UsageCounts(const Analyzer& analyzer)
    : hits_(static_cast<size_t>(analyzer.EntryCount()), 0) {}

Analyzer::Analyzer(std::unique_ptr<const AnalyzerData> data) : data_(std::move(data)) {}
Analyzer::Analyzer(Analyzer&&) noexcept = default;
Analyzer& Analyzer::operator=(Analyzer&&) noexcept = default;
Analyzer::~Analyzer() = default;

namespace {

using Input = analyzer::JobFiles::Input;

// Loads both files, each opened by open(file) as it is read, and makes the search's indexes over
// them.
template <typename Open>
std::unique_ptr<AnalyzerData> Load(std::string_view dictionaryName, std::string_view rulesName,
                                   const AnalyzerOptions& options, Open open) {
  return Stopping([&] {
    auto data = std::make_unique<AnalyzerData>();
    data->options = options;
    const bool utf8 = options.data == Encoding::kUtf8;
    ConsoleSink console(options.console);
    data->lexicon = LoadLexicon(open(Input::kDictionary), dictionaryName, utf8, console);
    data->book = LoadRuleBook(open(Input::kRules), rulesName, utf8, console);
    data->tables = std::make_unique<SearchTables>(*data->lexicon, *data->book);
    data->entryStrings =
        std::make_unique<EntryStrings>(*data->lexicon, options.text == Encoding::kUtf8);
    return data;
  });
}

}  // namespace

Analyzer Analyzer::FromFiles(const std::filesystem::path& dictionary,
                             const std::filesystem::path& rules, const AnalyzerOptions& options) {
  std::unique_ptr<common::InFile> file;
  return Analyzer(
      Load(dictionary.native(), rules.native(), options, [&](Input input) -> common::ByteSource& {
        const bool isDictionary = input == Input::kDictionary;
        file = std::make_unique<common::InFile>(isDictionary ? analyzer::kDictionarySegment
                                                             : analyzer::kRulesSegment);
        file->Open((isDictionary ? dictionary : rules).native());
        return *file;
      }));
}

Analyzer Analyzer::FromBytes(std::string_view dictionary, std::string_view rules,
                             const AnalyzerOptions& options) {
  std::unique_ptr<common::MemorySource> source;
  return Analyzer(Load(analyzer::kDictionaryFile, analyzer::kRulesFile, options,
                       [&](Input input) -> common::ByteSource& {
                         source = std::make_unique<common::MemorySource>(
                             input == Input::kDictionary ? dictionary : rules);
                         return *source;
                       }));
}

std::vector<Analysis> Analyzer::Analyze(std::string_view word, UsageCounts* counts) const {
  std::vector<Analysis> analyses;
  int words = 0;
  bool whole = false;
  UsageHits hits(counts == nullptr ? nullptr : &counts->hits_);
  analyzer::TextPlace place;
  const std::function<void(const Word&)> each = [&](const Word& found) {
    ++words;
    whole = found.text.size() == word.size();
    analyses = found.analyses;
  };
  WordsToCaller reader(*data_, place, each);
  SearchText(*data_, word, hits, reader, &place, /*keepsRuns=*/false);
  if (words != 1 || !whole) throw std::invalid_argument("not one word: the text's letters only");
  return analyses;
}

void Analyzer::AnalyzeText(std::string_view text, const std::function<void(const Word&)>& each,
                           UsageCounts* counts) const {
  UsageHits hits(counts == nullptr ? nullptr : &counts->hits_);
  analyzer::TextPlace place;
  WordsToCaller reader(*data_, place, each);
  SearchText(*data_, text, hits, reader, &place, /*keepsRuns=*/true);
}

std::vector<Word> Analyzer::AnalyzeText(std::string_view text, UsageCounts* counts) const {
  std::vector<Word> words;
  AnalyzeText(
      text, [&](const Word& word) { words.push_back(word); }, counts);
  return words;
}

std::string Analyzer::WordTable(std::string_view text) const {
  analyzer::WordOutputs outputs(*data_->lexicon, nullptr, /*table=*/true);
  analyzer::ResultsInRuns reader(outputs, nullptr, data_->Utf8Text(), *data_->lexicon);
  UsageHits hits(nullptr);
  SearchText(*data_, text, hits, reader, nullptr, /*keepsRuns=*/true);
  reader.GiveOut();
  common::MemorySink table;
  outputs.WriteTable(table);
  return table.Bytes();
}

std::vector<DictionaryEntry> Analyzer::Entries() const {
  std::vector<DictionaryEntry> entries;
  entries.reserve(static_cast<size_t>(EntryCount()));
  for (int e = 1; e <= EntryCount(); ++e) {
    Analysis analysis;
    AssignEntry(analysis, *data_, e);
    entries.push_back({std::move(analysis.entry), std::move(analysis.classLetter),
                       std::move(analysis.note), analysis.line});
  }
  return entries;
}

int Analyzer::EntryCount() const {
  return data_->lexicon->Count();
}

int Analyzer::RuleCount() const {
  return data_->book->Count();
}

}  // namespace cp_tools
