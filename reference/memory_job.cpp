/*
 * Carries out an analysis or an image preparation over strings. The job asks a MemoryFiles for its
 * sources and sinks, writes to them and to a console sink, and RunInMemory then gathers what they
 * hold into one MemoryOutcome. Both entry points pass their job as a callable, so they share the
 * handling of stops and the gathering. The outcome is filled after the job has returned or
 * stopped, so a stopped run still gives whatever it had written. MemoryFiles keeps a reference to
 * the inputs, whose bytes must stay in place until the call ends.
 */
#include "reference/memory_job.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "analyzer/data/data_files.h"
#include "common/enum_array.h"
#include "common/stops.h"
#include "common/text_output.h"

namespace analyzer {

namespace {

// Used for both the allocation and the release in AlignedBytes, which must name the same
// alignment.
constexpr std::align_val_t kAlignment{64};

// Outfile in memory, which takes bytes at offsets as a regular file does, so that several
// searches write it as they write one on disk.
class PlacedMemorySink final : public common::ByteSink, public common::PlacedBytes {
 public:
  // The base is built before the members, so it is handed the address of an array whose turn has
  // not come; a plain char array without an initializer is not reset afterwards.
  PlacedMemorySink() : ByteSink(buffer_, sizeof buffer_) {}
  // Flushed before the lock could be taken: Deliver locks the same mutex, which is not recursive.
  const std::string& Bytes() {
    Flush();
    return bytes_;
  }

  // Bytes streamed so far are flushed first, so that StreamEnd counts them before a search chooses
  // its offset.
  PlacedBytes* Placed() override {
    Flush();
    return this;
  }
  uint64_t StreamEnd() const override {
    const std::lock_guard lock(mutex_);
    return bytes_.size();
  }
  // Pieces may come in any order. Three bytes at offset 10 of a 4-byte string make it 13 long,
  // with zeros at 4 to 9 until their own piece comes. The lock covers the copy too, since another
  // thread's resize may move the storage.
  void WriteAt(std::string_view bytes, uint64_t offset, size_t& written) override {
    const std::lock_guard lock(mutex_);
    if (bytes_.size() < offset + bytes.size()) bytes_.resize(offset + bytes.size());
    std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
    written = bytes.size();
  }
  uint64_t FailureMetAt(uint64_t failedAt) const override { return failedAt; }
  // Sets the length exactly: what lies past the end is cut off, and a longer end is filled with
  // zeros.
  void EndAt(uint64_t end) override {
    const std::lock_guard lock(mutex_);
    bytes_.resize(end);
  }

 private:
  void Deliver(std::string_view bytes) override {
    const std::lock_guard lock(mutex_);
    bytes_.append(bytes);
  }

  char buffer_[4096];
  mutable std::mutex mutex_;
  std::string bytes_;
};

class MemoryFiles final : public JobFiles {
 public:
  explicit MemoryFiles(const MemoryInputs& inputs) : inputs_(inputs) {
    // Names count from 1 while chosen_ counts from 0, so chosen_ 0 is "text1".
    for (size_t text = 1; text <= inputs.texts.size(); ++text) {
      textNames_.push_back("text" + std::to_string(text));
    }
  }

  common::ByteSource& Open(Input file) override {
    // A deque keeps references to its earlier elements valid when one is added at the end, so
    // sources already handed out stay usable.
    if (file == Input::kText && Series()) return texts_.emplace_back(inputs_.texts[chosen_]);
    // Opening the same input again replaces its source, which ends the reference given before.
    return sources_[file].emplace(inputs_.*kInputs[file]);
  }
  // The caller's view may lie at any address, so an aligned copy is given. There is one slot: the
  // next Map ends the view given before.
  std::string_view Map(Input file) override {
    return mapped_.emplace(inputs_.*kInputs[file]).View();
  }
  void Close(Input) override {}
  common::ByteSink& Create(Output file) override {
    // Stays true once the report has been created, even if nothing is written to it; an empty
    // report can so be told from none.
    reported_ = reported_ || file == Output::kReport;
    if (file == Output::kOutfile && Series()) return outfiles_.emplace_back();
    if (file == Output::kOutfile) return outfile_;
    return Sink(file);
  }
  void Close(Output) override {}
  void Note(Input file, std::string_view remark) override {
    errors_.append(kNames[file]).append(": ").append(remark).append("\n");
  }
  void Tell(std::string_view line) override { errors_.append(line).append("\n"); }
  std::string_view Name(Input file) const override {
    return file == Input::kText && Series() ? std::string_view(textNames_[chosen_]) : kNames[file];
  }
  size_t Texts() const override { return Series() ? inputs_.texts.size() : 1; }
  void ChooseText(size_t text) override { chosen_ = text; }

  bool Reported() const { return reported_; }
  const std::string& Errors() const { return errors_; }
  common::MemorySink& Sink(Output file) { return sinks_[file]; }
  const std::string& Outfile() { return outfile_.Bytes(); }
  // In the order of creation, so a run stopped early gives those it had reached.
  std::vector<std::string> Outfiles() {
    std::vector<std::string> outfiles;
    for (common::MemorySink& outfile : outfiles_) outfiles.push_back(outfile.Bytes());
    return outfiles;
  }

 private:
  // The bytes of each input, and the name messages give it.
  static constexpr common::EnumArray<Input, std::string_view MemoryInputs::*> kInputs{
      &MemoryInputs::dictionary, &MemoryInputs::rules, &MemoryInputs::text, &MemoryInputs::image};
  static constexpr common::EnumArray<Input, std::string_view> kNames{kDictionaryFile, kRulesFile,
                                                                     "infile", "image"};

  bool Series() const { return !inputs_.texts.empty(); }

  const MemoryInputs& inputs_;
  common::EnumArray<Input, std::optional<common::MemorySource>> sources_;
  // A series' texts and outfiles, each made as it is opened or created.
  std::vector<std::string> textNames_;
  std::deque<common::MemorySource> texts_;
  std::deque<common::MemorySink> outfiles_;
  size_t chosen_ = 0;
  std::optional<AlignedBytes> mapped_;
  PlacedMemorySink outfile_;
  common::EnumArray<Output, common::MemorySink> sinks_;  // but outfile's
  bool reported_ = false;
  std::string errors_;
};

// What a job over the files in memory gives: every output and its end.
template <typename Job>
MemoryOutcome RunInMemory(const MemoryInputs& inputs, Job job) {
  MemoryFiles files(inputs);
  common::MemorySink console;
  MemoryOutcome outcome;
  // A Stop becomes part of the outcome; any other exception passes on to the caller.
  try {
    job(files, console);
  } catch (const common::Stop& stop) {
    outcome.status = stop.status;
    common::PutLine(console, common::ConsoleLine(stop));
    if (!stop.explanation.empty()) outcome.errors += stop.explanation + "\n";
  }
  outcome.outfile = files.Outfile();
  outcome.outfiles = files.Outfiles();
  outcome.console = console.Bytes();
  outcome.reported = files.Reported();
  outcome.report = files.Sink(JobFiles::Output::kReport).Bytes();
  outcome.table = files.Sink(JobFiles::Output::kTable).Bytes();
  outcome.json = files.Sink(JobFiles::Output::kJson).Bytes();
  outcome.html = files.Sink(JobFiles::Output::kHtml).Bytes();
  outcome.image = files.Sink(JobFiles::Output::kImage).Bytes();
  // The explanation of a stop was put in outcome.errors above; the notes made while the job ran go
  // before it.
  outcome.errors = files.Errors() + outcome.errors;
  return outcome;
}

}  // namespace

MemoryOutcome AnalyzeInMemory(const MemoryInputs& inputs, const JobSettings& settings,
                              const JobTuning& tuning) {
  return RunInMemory(inputs, [&](JobFiles& files, common::ByteSink& console) {
    Analyze(files, console, settings, tuning);
  });
}

MemoryOutcome PrepareInMemory(const MemoryInputs& inputs, const JobSettings& settings) {
  return RunInMemory(inputs, [&](JobFiles& files, common::ByteSink& console) {
    PrepareImage(files, console, settings);
  });
}

// An empty input still allocates one byte, so the view has an address of its own.
AlignedBytes::AlignedBytes(std::string_view bytes)
    : bytes_(static_cast<char*>(::operator new(std::max<size_t>(bytes.size(), 1), kAlignment))),
      size_(bytes.size()) {
  std::copy(bytes.begin(), bytes.end(), bytes_.get());
}

// Memory from the aligned operator new must go back through the aligned operator delete; the
// default deleter would use delete[].
void AlignedBytes::Free::operator()(char* bytes) const {
  ::operator delete(bytes, kAlignment);
}

}  // namespace analyzer
