#include "reference/memory_job.h"

#include <optional>

#include "analyzer/data/data_files.h"
#include "common/stops.h"
#include "common/text_output.h"

namespace analyzer {

namespace {

class MemoryFiles final : public JobFiles {
 public:
  explicit MemoryFiles(const MemoryInputs& inputs) : inputs_(inputs) {}

  common::ByteSource& Open(Input file) override {
    return sources_[Index(file)].emplace(file == Input::kText         ? inputs_.text
                                         : file == Input::kDictionary ? inputs_.dictionary
                                                                      : inputs_.rules);
  }
  void Close(Input) override {}
  common::ByteSink& Create(Output file) override {
    reported_ = reported_ || file == Output::kReport;
    return Sink(file);
  }
  void Close(Output) override {}
  void Note(Input file, std::string_view remark) override {
    errors_.append(NameOf(file)).append(": ").append(remark).append("\n");
  }
  std::string_view Name(Input file) const override { return NameOf(file); }

  bool Reported() const { return reported_; }
  const std::string& Errors() const { return errors_; }
  common::MemorySink& Sink(Output file) {
    return file == Output::kOutfile  ? outfile_
           : file == Output::kReport ? report_
           : file == Output::kTable  ? table_
           : file == Output::kJson   ? json_
                                     : html_;
  }

 private:
  static int Index(Input file) { return static_cast<int>(file); }
  static std::string_view NameOf(Input file) {
    return file == Input::kText         ? "infile"
           : file == Input::kDictionary ? kDictionaryFile
                                        : kRulesFile;
  }

  const MemoryInputs& inputs_;
  std::optional<common::MemorySource> sources_[3];
  common::MemorySink outfile_, report_, table_, json_, html_;
  bool reported_ = false;
  std::string errors_;
};

}  // namespace

MemoryOutcome AnalyzeInMemory(const MemoryInputs& inputs, const JobSettings& settings,
                              const JobTuning& tuning) {
  MemoryFiles files(inputs);
  common::MemorySink console;
  MemoryOutcome outcome;
  try {
    Analyze(files, console, settings, tuning);
  } catch (const common::Stop& stop) {
    outcome.status = stop.status;
    common::PutLine(console, common::ConsoleLine(stop));
    if (!stop.explanation.empty()) outcome.errors += stop.explanation + "\n";
  }
  outcome.outfile = files.Sink(JobFiles::Output::kOutfile).Bytes();
  outcome.console = console.Bytes();
  outcome.reported = files.Reported();
  outcome.report = files.Sink(JobFiles::Output::kReport).Bytes();
  outcome.table = files.Sink(JobFiles::Output::kTable).Bytes();
  outcome.json = files.Sink(JobFiles::Output::kJson).Bytes();
  outcome.html = files.Sink(JobFiles::Output::kHtml).Bytes();
  outcome.errors = files.Errors() + outcome.errors;
  return outcome;
}

}  // namespace analyzer
