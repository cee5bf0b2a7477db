#include "analyzer/cli/program.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analyzer/cli/command_line.h"
#include "analyzer/data/segments.h"
#include "analyzer/job/job.h"
#include "common/files.h"
#include "common/program.h"
#include "common/stops.h"

namespace analyzer {

namespace {

// A file of the run by what it is to the run, for the explanation of a clash, and by its name.
struct RunFile {
  std::string_view role;
  std::string_view name;
};

// A file the run writes, the files it must not be, and what to do when it is one of them.
struct WrittenFile {
  std::string_view label;  // how the stop names it
  RunFile file;
  std::vector<RunFile> against;
  std::string_view remedy;
};

// What the run writes, in the order the clash test takes them: outfile, the report and the files
// the options ask for; each with the files it reads and those written before it.
std::vector<WrittenFile> WrittenFiles(const CommandLine& line) {
  const RunFile text{"infile", line.infile}, dictionary{"the dictionary", line.dictionary},
      rules{"the rules", line.rules}, report{"the usage report", line.report},
      outfile{"outfile", line.outfile}, table{"the word table", line.table};
  std::vector<WrittenFile> written = {
      {"outfile", outfile, {text, dictionary, rules, report}, "name another outfile"},
      {line.report, report, {text, dictionary, rules}, "name another report with --report=PATH"},
  };
  if (!line.table.empty()) {
    written.push_back({line.table,
                       table,
                       {text, dictionary, rules, outfile, report},
                       "name another word table with --table=PATH"});
  }
  if (!line.json.empty()) {
    WrittenFile stream{line.json,
                       {"the word stream", line.json},
                       {text, dictionary, rules, outfile, report},
                       "name another word stream with --json=PATH"};
    if (!line.table.empty()) stream.against.push_back(table);
    written.push_back(std::move(stream));
  }
  if (!line.html.empty()) {
    WrittenFile page{line.html,
                     {"the page", line.html},
                     {text, dictionary, rules, outfile, report},
                     "name another page with --html=PATH"};
    if (!line.table.empty()) page.against.push_back(table);
    if (!line.json.empty()) page.against.push_back({"the word stream", line.json});
    written.push_back(std::move(page));
  }
  return written;
}

// Writing a file that the run reads, or one it wrote before, would destroy it: every written file
// is tested against those before anything is opened, and the first clash stops the run.
void RefuseClashingFiles(const CommandLine& line) {
  for (const WrittenFile& file : WrittenFiles(line)) {
    for (const RunFile& other : file.against) {
      if (!common::SameFile(file.file.name, other.name)) continue;
      common::OrderlyStop(std::string(file.label) + " = " + std::string(other.name) + " !!!",
                          std::string(file.file.role) + " " + std::string(file.file.name) +
                              " and " + std::string(other.role) + " " + std::string(other.name) +
                              " are one file, which the run would write over; " +
                              std::string(file.remedy));
    }
  }
}

// The analysis's files on disk, by the names the command line gives them or their usual ones.
class DiskFiles final : public JobFiles {
 public:
  explicit DiskFiles(const CommandLine& line) : line_(line) {}

  common::ByteSource& Open(Input file) override {
    common::InFile& opened = In(file);
    opened.Open(Name(file));
    return opened;
  }
  void Close(Input file) override { In(file).Close(); }
  common::ByteSink& Create(Output file) override {
    common::OutFile& created = Out(file);
    created.Create(file == Output::kOutfile  ? line_.outfile
                   : file == Output::kReport ? line_.report
                   : file == Output::kTable  ? line_.table
                   : file == Output::kJson   ? line_.json
                                             : line_.html);
    return created;
  }
  void Close(Output file) override { Out(file).Close(); }
  void Note(Input file, std::string_view remark) override {
    common::TellStandardError("analyzer", std::string(Name(file)) + ": " + std::string(remark));
  }
  std::string_view Name(Input file) const override {
    return file == Input::kText         ? line_.infile
           : file == Input::kDictionary ? line_.dictionary
                                        : line_.rules;
  }

 private:
  common::InFile& In(Input file) {
    return file == Input::kText ? infile_ : file == Input::kDictionary ? dictionary_ : rules_;
  }
  common::OutFile& Out(Output file) {
    return file == Output::kOutfile  ? outfile_
           : file == Output::kReport ? report_
           : file == Output::kTable  ? table_
           : file == Output::kJson   ? stream_
                                     : page_;
  }

  const CommandLine& line_;
  common::InFile dictionary_{kDictionarySegment};
  common::InFile rules_{kRulesSegment};
  common::InFile infile_{kInfileSegment};
  common::OutFile outfile_{kOutfileSegment};
  common::OutFile report_{kReportSegment};
  common::OutFile table_{kTableSegment};
  common::OutFile stream_{kStreamSegment};
  common::OutFile page_{kPageSegment};
};

}  // namespace

void RunAnalyzer(const common::Arguments& arguments, common::ByteSink& console) {
  const CommandLine line = ReadCommandLine(arguments);
  RefuseClashingFiles(line);
  const JobSettings settings{.debugMode = line.debugMode,
                             .encoding = line.encoding,
                             .jobs = line.jobs,
                             .quiet = line.quiet,
                             .stats = line.stats,
                             .table = !line.table.empty(),
                             .json = !line.json.empty(),
                             .html = !line.html.empty(),
                             .maxForms = line.maxForms};
  const auto files = std::make_unique<DiskFiles>(line);
  Analyze(*files, console, settings);
}

}  // namespace analyzer
