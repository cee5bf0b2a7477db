// The analysis over its files, whatever stands behind them: the dictionary and the rules are
// loaded, the text is analyzed into outfile, and the usage report is written.
#pragma once

#include <cstddef>

#include "byte_stream.h"
#include "derivation.h"

namespace analyzer {

// The files of an analysis, each opened when the analysis comes to it and closed once it is done
// with it. The analysis owns this interface; the program gives it files, tests and fuzzers give
// it memory.
class AnalysisFiles {
 public:
  enum class Input { kDictionary, kRules, kText };
  enum class Output { kOutfile, kReport };

  virtual common::ByteSource& Open(Input file) = 0;
  virtual void Close(Input file) = 0;
  // Makes a new empty file, or empties an existing one.
  virtual common::ByteSink& Create(Output file) = 0;
  virtual void Close(Output file) = 0;
  // A remark about an input for standard error, after the input's name.
  virtual void Note(Input file, std::string_view remark) = 0;

 protected:
  ~AnalysisFiles() = default;
};

struct AnalysisSettings {
  bool debugMode = false;
  // The inputs are read as UTF-8, and outfile, the report and the console written in it.
  bool utf8 = false;
  // The searches at once, each on a stretch of the text; 0: one for every processor the program
  // may use. Under a step budget there is one.
  int jobs = 1;
  // How much of the text waits before it is cut into a stretch for a search.
  size_t stretchBytes = size_t{1} << 16;
  SearchOptions search{};
};

// Opens the dictionary, the rules and the text, creates outfile, loads the dictionary and the
// rules (listing the rules into outfile in debug mode), analyzes the text, closes outfile and the
// text, and writes the report. The console gets the counts and the progress lines. A stop ends
// the analysis where it happens; one at an open leaves outfile as it was. Without UTF-8, a text
// that is plainly UTF-8 Russian gets a remark that says how to read it.
void Analyze(AnalysisFiles& files, common::ByteSink& console, const AnalysisSettings& settings);

}  // namespace analyzer
