#include "analyzer.h"

#include <memory>
#include <string>

#include "analysis.h"
#include "command_line.h"
#include "files.h"
#include "program.h"
#include "stops.h"

namespace analyzer {

namespace {

// Creating outfile would empty the text, the dictionary or the rules, and the report would
// overwrite the output: then the analyzer opens nothing.
void RefuseClashingOutfile(std::string_view infile, std::string_view outfile) {
  for (std::string_view name : {infile, kDictionaryFile, kRulesFile, kReportFile}) {
    if (common::SameFile(outfile, name)) {
      common::OrderlyStop("outfile = " + std::string(name) + " !!!");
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
  RefuseClashingOutfile(line.infile, line.outfile);
  const AnalysisSettings settings{
      .debugMode = line.debugMode, .utf8 = line.utf8, .jobs = line.jobs, .maxForms = line.maxForms};
  const auto files = std::make_unique<DiskFiles>(line.infile, line.outfile);
  Analyze(*files, console, settings);
}

}  // namespace analyzer
