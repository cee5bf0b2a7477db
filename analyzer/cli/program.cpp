#include "analyzer/cli/program.h"

#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analyzer/cli/command_line.h"
#include "analyzer/data/segments.h"
#include "analyzer/job/job.h"
#include "common/enum_array.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/program.h"
#include "common/stops.h"

namespace analyzer {

namespace {

using Input = JobFiles::Input;
using Output = JobFiles::Output;

// Where the command line names each file.
constexpr common::EnumArray<Input, std::string_view CommandLine::*> kInputNames{
    &CommandLine::dictionary, &CommandLine::rules, &CommandLine::infile, &CommandLine::data};
constexpr common::EnumArray<Output, std::string_view CommandLine::*> kOutputNames{
    &CommandLine::outfile, &CommandLine::report, &CommandLine::table,
    &CommandLine::json,    &CommandLine::html,   &CommandLine::prepare};

// What each file is to the run, for the explanation of a clash.
constexpr common::EnumArray<Input, std::string_view> kInputRoles{"the dictionary", "the rules",
                                                                 "infile", "the image"};
constexpr common::EnumArray<Output, std::string_view> kOutputRoles{
    "outfile", "the usage report", "the word table", "the word stream", "the page", "the image"};

// The files the run reads, in the order a written file is tested against them: with the data
// files, with their image, and to prepare the image.
constexpr Input kReadWithDataFiles[] = {Input::kText, Input::kDictionary, Input::kRules};
constexpr Input kReadWithImage[] = {Input::kText, Input::kImage};
constexpr Input kReadToPrepare[] = {Input::kDictionary, Input::kRules};

std::span<const Input> ReadFiles(const CommandLine& line) {
  if (!line.prepare.empty()) return kReadToPrepare;
  if (!line.data.empty()) return kReadWithImage;
  return kReadWithDataFiles;
}

// A file the run writes, the written files it must not be besides those it reads (of those the
// run writes at all), and what to do when it is one of them.
struct WrittenFile {
  Output file;
  std::string_view label;  // how the stop names it; empty: by its name
  std::initializer_list<Output> against;
  std::string_view remedy;
};

// Every file the run may write, in the order the clash test takes them.
constexpr WrittenFile kWrittenFiles[] = {
    {Output::kOutfile, "outfile", {Output::kReport}, "name another outfile"},
    {Output::kReport, "", {}, "name another report with --report=PATH"},
    {Output::kTable,
     "",
     {Output::kOutfile, Output::kReport},
     "name another word table with --table=PATH"},
    {Output::kJson,
     "",
     {Output::kOutfile, Output::kReport, Output::kTable},
     "name another word stream with --json=PATH"},
    {Output::kHtml,
     "",
     {Output::kOutfile, Output::kReport, Output::kTable, Output::kJson},
     "name another page with --html=PATH"},
    {Output::kImage, "", {}, "name another image with --prepare=IMAGE"},
};
static_assert(
    [] {
      for (size_t i = 0; i < std::size(kWrittenFiles); ++i) {
        if (kWrittenFiles[i].file != static_cast<Output>(i)) return false;
      }
      return std::size(kWrittenFiles) == common::kCountOf<Output>;
    }(),
    "every output once, in the order of their enumeration");

// Preparing an image writes it alone; a text's run writes outfile and the report always, the
// other files only where the command line names them.
bool Written(const CommandLine& line, Output file) {
  const bool preparing = !line.prepare.empty();
  if (preparing || file == Output::kImage) return preparing && file == Output::kImage;
  return file == Output::kOutfile || file == Output::kReport || !(line.*kOutputNames[file]).empty();
}

// A file of the run by what it is to the run, for the explanation of a clash, and by its name.
struct RunFile {
  std::string_view role;
  std::string_view name;
};
RunFile FileOf(const CommandLine& line, Input file) {
  return {kInputRoles[file], line.*kInputNames[file]};
}
RunFile FileOf(const CommandLine& line, Output file) {
  return {kOutputRoles[file], line.*kOutputNames[file]};
}

// Stops the run where the written file is the other one.
void RefuseClash(const WrittenFile& written, const RunFile& file, const RunFile& other) {
  if (!common::SameFile(file.name, other.name)) return;
  const std::string_view label = written.label.empty() ? file.name : written.label;
  common::OrderlyStop(std::string(label) + " = " + std::string(other.name) + " !!!",
                      std::string(file.role) + " " + std::string(file.name) + " and " +
                          std::string(other.role) + " " + std::string(other.name) +
                          " are one file, which the run would write over; " +
                          std::string(written.remedy));
}

// Writing a file that the run reads, or one it wrote before, would destroy it: every written file
// is tested against those before anything is opened, and the first clash stops the run.
void RefuseClashingFiles(const CommandLine& line) {
  for (const WrittenFile& written : kWrittenFiles) {
    if (!Written(line, written.file)) continue;
    const RunFile file = FileOf(line, written.file);
    for (const Input read : ReadFiles(line)) RefuseClash(written, file, FileOf(line, read));
    for (const Output other : written.against) {
      if (Written(line, other)) RefuseClash(written, file, FileOf(line, other));
    }
  }
}

// The analysis's files on disk, by the names the command line gives them or their usual ones.
class DiskFiles final : public JobFiles {
 public:
  explicit DiskFiles(const CommandLine& line) : line_(line) {}

  common::ByteSource& Open(Input file) override { return OpenIn(file); }
  std::string_view Map(Input file) override { return OpenIn(file).Map(); }
  void Close(Input file) override { inputs_[file].Close(); }
  // The image takes its place once whole; the other files are written where they stand.
  common::ByteSink& Create(Output file) override {
    if (file == Output::kImage) {
      return image_
          .emplace(kImageSegment, line_.prepare, ".analyzer-",
                   common::FileReplacement::Missing::kMade)
          .File();
    }
    common::OutFile& created = outputs_[file];
    created.Create(line_.*kOutputNames[file]);
    return created;
  }
  void Close(Output file) override {
    if (file == Output::kImage) {
      image_->Commit();
    } else {
      outputs_[file].Close();
    }
  }
  void Note(Input file, std::string_view remark) override {
    Tell(std::string(Name(file)) + ": " + std::string(remark));
  }
  void Tell(std::string_view line) override { common::TellStandardError("analyzer", line); }
  std::string_view Name(Input file) const override { return line_.*kInputNames[file]; }

 private:
  common::InFile& OpenIn(Input file) {
    common::InFile& opened = inputs_[file];
    opened.Open(Name(file));
    return opened;
  }

  const CommandLine& line_;
  common::EnumArray<Input, common::InFile> inputs_{kDictionarySegment, kRulesSegment,
                                                   kInfileSegment, kImageSegment};
  // The image's own file is its replacement's; its place here stays unused.
  common::EnumArray<Output, common::OutFile> outputs_{
      kOutfileSegment, kReportSegment, kTableSegment, kStreamSegment, kPageSegment, kImageSegment};
  std::optional<common::FileReplacement> image_;
};

}  // namespace

void RunAnalyzer(const common::Arguments& arguments, common::ByteSink& console) {
  const CommandLine line = ReadCommandLine(arguments);
  RefuseClashingFiles(line);
  const JobSettings settings{.fromImage = !line.data.empty(),
                             .debugMode = line.debugMode,
                             .utf8 = line.utf8,
                             .jobs = line.jobs,
                             .quiet = line.quiet,
                             .stats = line.stats,
                             .table = !line.table.empty(),
                             .json = !line.json.empty(),
                             .html = !line.html.empty(),
                             .maxForms = line.maxForms};
  const auto files = std::make_unique<DiskFiles>(line);
  if (line.prepare.empty()) {
    Analyze(*files, console, settings);
  } else {
    PrepareImage(*files, console, settings);
  }
}

}  // namespace analyzer
