#include "analyzer.h"

#include <memory>
#include <string>
#include <vector>

#include "analysis.h"
#include "command_line.h"
#include "files.h"
#include "program.h"
#include "stops.h"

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

// Writing a file that the run reads, or one it wrote before, would destroy it: every written file
// is tested against those before anything is opened, and the first clash stops the run.
void RefuseClashingFiles(std::string_view infile, std::string_view outfile) {
  const RunFile text{"infile", infile}, dictionary{"the dictionary", kDictionaryFile},
      rules{"the rules", kRulesFile}, report{"the usage report", kReportFile};
  const WrittenFile written[] = {
      {"outfile", {"outfile", outfile}, {text, dictionary, rules, report}, "name another outfile"},
      {kReportFile,
       report,
       {text, dictionary, rules},
       "the report is always written to protokol.txt in the current folder: rename or move the "
       "other file, or run the analyzer in another folder"},
  };
  for (const WrittenFile& file : written) {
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

// The analysis's files on disk: the dictionary, the rules and the report in the current directory,
// the text and outfile as the command line names them.
class DiskFiles final : public AnalysisFiles {
 public:
  DiskFiles(std::string_view infile, std::string_view outfile)
      : infileName_(infile), outfileName_(outfile) {}

  common::ByteSource& Open(Input file) override {
    common::InFile& opened = In(file);
    opened.Open(file == Input::kText         ? infileName_
                : file == Input::kDictionary ? kDictionaryFile
                                             : kRulesFile);
    return opened;
  }
  void Close(Input file) override { In(file).Close(); }
  common::ByteSink& Create(Output file) override {
    common::OutFile& created = Out(file);
    created.Create(file == Output::kOutfile ? outfileName_ : kReportFile);
    return created;
  }
  void Close(Output file) override { Out(file).Close(); }
  void Note(Input file, std::string_view remark) override {
    common::TellStandardError("analyzer",
                              std::string(In(file).Name()) + ": " + std::string(remark));
  }

 private:
  common::InFile& In(Input file) {
    return file == Input::kText ? infile_ : file == Input::kDictionary ? dictionary_ : rules_;
  }
  common::OutFile& Out(Output file) { return file == Output::kOutfile ? outfile_ : report_; }

  std::string_view infileName_, outfileName_;
  common::InFile dictionary_{kDictionarySegment};
  common::InFile rules_{kRulesSegment};
  common::InFile infile_{kInfileSegment};
  common::OutFile outfile_{kOutfileSegment};
  common::OutFile report_{kReportSegment};
};

}  // namespace

void RunAnalyzer(const common::Arguments& arguments, common::ByteSink& console) {
  const CommandLine line = ReadCommandLine(arguments);
  RefuseClashingFiles(line.infile, line.outfile);
  const AnalysisSettings settings{
      .debugMode = line.debugMode, .utf8 = line.utf8, .jobs = line.jobs, .maxForms = line.maxForms};
  const auto files = std::make_unique<DiskFiles>(line.infile, line.outfile);
  Analyze(*files, console, settings);
}

}  // namespace analyzer
