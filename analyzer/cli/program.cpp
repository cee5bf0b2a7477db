#include "analyzer/cli/program.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analyzer/cli/command_line.h"
#include "analyzer/data/segments.h"
#include "analyzer/job/job.h"
#include "common/enum_array.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/program.h"
#include "common/stops.h"
#include "common/system_calls.h"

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

// Preparing an image writes it alone; a text's run writes outfile always, the report unless the
// command line says not to, the other files only where the command line names them.
bool Written(const CommandLine& line, Output file) {
  const bool preparing = !line.prepare.empty();
  if (preparing || file == Output::kImage) return preparing && file == Output::kImage;
  switch (file) {
    case Output::kOutfile:
      return true;
    case Output::kReport:
      return !line.noReport;
    default:
      return !(line.*kOutputNames[file]).empty();
  }
}

bool WritesStandardOutput(const CommandLine& line) {
  for (const WrittenFile& written : kWrittenFiles) {
    if (Written(line, written.file) &&
        common::NamesStandardStream(line.*kOutputNames[written.file])) {
      return true;
    }
  }
  return false;
}

// No standard stream: a file known by its name alone.
constexpr int kNamed = -1;

// A file of the run by what it is to the run, for the explanation of a clash, by its name, and
// by the standard stream it is where the command line names it "-": standard input for infile,
// standard output for an output.
struct RunFile {
  std::string_view role;
  std::string_view name;
  int stream;
};

// The names of the run's files: as the command line gives them, and in a series (`outfiles` not
// empty) infile and outfile of each text.
struct RunNames {
  const CommandLine& line;
  std::span<const std::string> outfiles;

  bool Series() const { return !outfiles.empty(); }
  size_t Texts() const { return std::max<size_t>(outfiles.size(), 1); }
  std::string_view Of(Input file, size_t text) const {
    return file == Input::kText && Series() ? line.infiles[text] : line.*kInputNames[file];
  }
  std::string_view Of(Output file, size_t text) const {
    return file == Output::kOutfile && Series() ? std::string_view(outfiles[text])
                                                : line.*kOutputNames[file];
  }
};

RunFile FileOf(const RunNames& names, Input file, size_t text) {
  const std::string_view name = names.Of(file, text);
  const bool standard = file == Input::kText && common::NamesStandardStream(name);
  return {kInputRoles[file], name, standard ? STDIN_FILENO : kNamed};
}
RunFile FileOf(const RunNames& names, Output file, size_t text) {
  const std::string_view name = names.Of(file, text);
  return {kOutputRoles[file], name, common::NamesStandardStream(name) ? STDOUT_FILENO : kNamed};
}

// Two names by their files, a standard stream by the file it is open on; two outputs that are
// standard output are one file whatever it is open on.
bool OneFile(const RunFile& a, const RunFile& b) {
  if (a.stream == kNamed && b.stream == kNamed) return common::SameFile(a.name, b.name);
  if (a.stream == b.stream) return true;
  if (a.stream == kNamed) return common::StreamIsFile(b.stream, a.name);
  if (b.stream == kNamed) return common::StreamIsFile(a.stream, b.name);
  return common::StreamsAreOneFile(a.stream, b.stream);
}

// A file of the run as the explanation of a clash names it.
std::string Described(const RunFile& file) {
  std::string described = std::string(file.role) + " " + std::string(file.name);
  if (file.stream == STDIN_FILENO) described += " (standard input)";
  if (file.stream == STDOUT_FILENO) described += " (standard output)";
  return described;
}

// Stops the run where the written file is the other one.
void RefuseClash(const WrittenFile& written, const RunFile& file, const RunFile& other) {
  if (!OneFile(file, other)) return;
  const std::string_view label = written.label.empty() ? file.name : written.label;
  const std::string what = file.stream == STDOUT_FILENO && other.stream == STDOUT_FILENO
                               ? std::string(file.role) + " and " + std::string(other.role) +
                                     " are both -, standard output, which takes one output only"
                               : Described(file) + " and " + Described(other) +
                                     " are one file, which the run would write over";
  common::OrderlyStop(std::string(label) + " = " + std::string(other.name) + " !!!",
                      what + "; " + std::string(written.remedy));
}

// The infiles of a series that exist, by device and inode, to find an outfile among them at
// once, however many there are.
class ExistingFiles {
 public:
  explicit ExistingFiles(std::span<const std::string_view> names) : names_(names) {
    for (size_t at = 0; at < names.size(); ++at) {
      if (const std::optional<Identity> identity = IdentityOf(names[at])) {
        byIdentity_.emplace(*identity, at);
      }
    }
  }

  // Stops the run where the outfile of text `own` is another text's infile.
  void RefuseOutfileAmong(const WrittenFile& written, const RunFile& outfile, size_t own) const {
    const std::optional<Identity> identity = IdentityOf(outfile.name);
    if (!identity) return;
    const auto found = byIdentity_.find(*identity);
    if (found == byIdentity_.end() || found->second == own) return;
    const RunFile infile{kInputRoles[Input::kText], names_[found->second], kNamed};
    RefuseClash(written, outfile, infile);
  }

 private:
  struct Identity {
    uint64_t device;
    uint64_t index;
    bool operator==(const Identity&) const = default;
  };
  struct Hash {
    size_t operator()(const Identity& identity) const {
      return std::hash<uint64_t>()(identity.index * 31 + identity.device);
    }
  };
  static std::optional<Identity> IdentityOf(std::string_view name) {
    const std::string path(name);
    common::sys::FileInfo info;
    if (common::sys::Stat(path.c_str(), &info) != 0) return std::nullopt;
    return Identity{info.device, info.index};
  }

  std::span<const std::string_view> names_;
  std::unordered_map<Identity, size_t, Hash> byIdentity_;
};

// A run over a series of texts: each infile's outfile, DIR/<its last path component>.
std::string OutfileIn(std::string_view outdir, std::string_view infile) {
  const std::string_view name = common::LastComponent(infile);
  std::string path(outdir);
  if (path.empty() || !common::sys::IsSeparator(path.back())) path += '/';
  return path + std::string(name);
}

std::vector<std::string> OutfilesOf(const CommandLine& line) {
  std::vector<std::string> outfiles;
  outfiles.reserve(line.infiles.size());
  for (const std::string_view infile : line.infiles) {
    outfiles.push_back(OutfileIn(line.outdir, infile));
  }
  return outfiles;
}

// Two infiles of one last component would be analyzed into one outfile, the second over the
// first.
void RefuseTwiceNamedOutfiles(const CommandLine& line, std::span<const std::string> outfiles) {
  std::unordered_map<std::string_view, size_t> first;
  for (size_t text = 0; text < outfiles.size(); ++text) {
    const auto [at, isNew] = first.emplace(outfiles[text], text);
    if (isNew) continue;
    common::OrderlyStop(outfiles[text] + " dvazhdy !!!",
                        "infiles " + std::string(line.infiles[at->second]) + " and " +
                            std::string(line.infiles[text]) +
                            " have one name, and so one outfile, " + outfiles[text] +
                            "; give one of them another name, or analyze them in two runs");
  }
}

// Writing a file that the run reads, or one it wrote before, would destroy it: every written file
// is tested against those before anything is opened, and the first clash stops the run. In a
// series each outfile is tested against the files of the run, its own infile among them, and
// against the other infiles by the device and inode of those that exist; each other written file
// against every text's infile and outfile.
void RefuseClashingFiles(const RunNames& names) {
  const CommandLine& line = names.line;
  const ExistingFiles infiles(line.infiles);
  for (const WrittenFile& written : kWrittenFiles) {
    if (!Written(line, written.file)) continue;
    const bool perText = written.file == Output::kOutfile;
    for (size_t text = 0; text < (perText ? names.Texts() : 1); ++text) {
      const RunFile file = FileOf(names, written.file, text);
      for (const Input read : ReadFiles(line)) {
        if (perText || read != Input::kText) {
          RefuseClash(written, file, FileOf(names, read, text));
        } else {
          for (size_t other = 0; other < names.Texts(); ++other) {
            RefuseClash(written, file, FileOf(names, read, other));
          }
        }
        if (perText && read == Input::kText) infiles.RefuseOutfileAmong(written, file, text);
      }
      for (const Output other : written.against) {
        if (!Written(line, other)) continue;
        for (size_t at = 0; at < (other == Output::kOutfile ? names.Texts() : 1); ++at) {
          RefuseClash(written, file, FileOf(names, other, at));
        }
      }
    }
  }
}

// A third word that names something (a file, a directory, a link) is most likely a file that a
// pattern such as *.txt gave, and the debug run would write over the second file of three.
void RefuseADebugWordThatNamesAFile(const CommandLine& line) {
  if (line.debugWord.empty()) return;
  const std::string word(line.debugWord);
  common::sys::FileInfo info;
  if (common::sys::LinkStatus(word.c_str(), &info) != 0) return;
  common::OrderlyStop("otlad " + word + " - eto fajl !!!",
                      word +
                          ": the third word names a file; a debug run takes a word that names "
                          "none, such as /otlad");
}

// The outputs in the order the analysis creates them: the word stream beside outfile, the others
// once the text is analysed; the image, written alone.
constexpr Output kCreationOrder[] = {Output::kOutfile, Output::kJson, Output::kReport,
                                     Output::kTable,   Output::kHtml, Output::kImage};
static_assert(std::size(kCreationOrder) == common::kCountOf<Output>);

// The analysis's files on disk, by the names the command line gives them or their usual ones;
// infile and the outputs "-" are the standard streams.
class DiskFiles final : public JobFiles {
 public:
  explicit DiskFiles(const RunNames& names)
      : line_(names.line), names_(names), texts_(names.Texts()) {}

  common::ByteSource& Open(Input file) override { return OpenIn(file); }
  std::string_view Map(Input file) override { return OpenIn(file).Map(); }
  void Close(Input file) override { In(file).Close(); }
  // The image takes its place once whole; the other files are written where they stand.
  common::ByteSink& Create(Output file) override {
    if (!outputsChecked_) CheckEveryOutput();
    if (file == Output::kImage) {
      return image_
          .emplace(kImageSegment, line_.prepare, ".analyzer-",
                   common::FileReplacement::Missing::kMade)
          .File();
    }
    common::OutFile& created = outputs_[file];
    created.CreateFileOrStandardOutput(names_.Of(file, chosen_));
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
  std::string_view Name(Input file) const override { return names_.Of(file, chosen_); }
  size_t Texts() const override { return texts_.size(); }
  void ChooseText(size_t text) override { chosen_ = text; }

 private:
  // The texts' files are made as they are opened: a series may have many.
  common::InFile& In(Input file) {
    if (file != Input::kText) return inputs_[file];
    std::unique_ptr<common::InFile>& text = texts_[chosen_];
    if (!text) text = std::make_unique<common::InFile>(kInfileSegment);
    return *text;
  }
  common::InFile& OpenIn(Input file) {
    common::InFile& opened = In(file);
    if (file == Input::kText) {
      opened.OpenFileOrStandardInput(Name(file));
    } else {
      opened.Open(Name(file));
    }
    return opened;
  }
  // A create that fails stops the run: each output is checked before the first is created, so
  // that a bad folder for a later one leaves outfile, and every other file, as it was. The stop
  // is the one its create would make.
  void CheckEveryOutput() {
    for (const Output file : kCreationOrder) {
      // The image is written alone, and its replacement makes its own stop.
      if (file == Output::kImage) continue;
      if (!Written(line_, file)) continue;
      for (size_t text = 0; text < (file == Output::kOutfile ? texts_.size() : 1); ++text) {
        outputs_[file].CheckCreatable(names_.Of(file, text));
      }
    }
    outputsChecked_ = true;
  }

  const CommandLine& line_;
  const RunNames names_;
  bool outputsChecked_ = false;
  // The texts' files have their places apart; infile's here stays unused.
  common::EnumArray<Input, common::InFile> inputs_{kDictionarySegment, kRulesSegment,
                                                   kInfileSegment, kImageSegment};
  std::vector<std::unique_ptr<common::InFile>> texts_;
  size_t chosen_ = 0;
  // The image's own file is its replacement's; its place here stays unused.
  common::EnumArray<Output, common::OutFile> outputs_{
      kOutfileSegment, kReportSegment, kTableSegment, kStreamSegment, kPageSegment, kImageSegment};
  std::optional<common::FileReplacement> image_;
};

}  // namespace

void AnalyzerMain(const common::Arguments& arguments, common::OutFile& console) {
  const CommandLine line = ReadCommandLine(arguments);
  // Standard output then holds that output's bytes alone.
  if (WritesStandardOutput(line)) console.TurnToStandardError();
  RefuseADebugWordThatNamesAFile(line);
  const std::vector<std::string> outfiles = OutfilesOf(line);
  RefuseTwiceNamedOutfiles(line, outfiles);
  const RunNames names{line, outfiles};
  RefuseClashingFiles(names);
  // Every text of a series is open from its check to its analysis.
  common::sys::AllowOpenFiles(line.infiles.size());
  const JobSettings settings{.fromImage = !line.data.empty(),
                             .debugMode = line.debugMode,
                             .series = !line.outdir.empty(),
                             .encoding = line.encoding,
                             .jobs = line.jobs,
                             .quiet = line.quiet,
                             .stats = line.stats,
                             .guess = line.guess,
                             .report = !line.noReport,
                             .table = !line.table.empty(),
                             .json = !line.json.empty(),
                             .html = !line.html.empty(),
                             .maxForms = line.maxForms};
  const auto files = std::make_unique<DiskFiles>(names);
  if (line.prepare.empty()) {
    Analyze(*files, console, settings);
  } else {
    PrepareImage(*files, console, settings);
  }
}

}  // namespace analyzer
