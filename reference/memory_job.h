// The analysis over bytes in memory: the analysis the program makes, with memory in place of its
// files. For tests and fuzzers.
#pragma once

#include <string>
#include <string_view>

#include "analyzer/job/job.h"

namespace analyzer {

struct MemoryInputs {
  std::string_view dictionary, rules, text;
};

struct MemoryOutcome {
  int status = 0;
  std::string outfile;
  std::string console;  // with the line a stop ends it with
  std::string report;   // empty unless reported
  bool reported = false;
  // The word table, the word stream and the page, empty unless asked for.
  std::string table, json, html;
  std::string errors;  // the lines for standard error

  bool operator==(const MemoryOutcome&) const = default;
};

MemoryOutcome AnalyzeInMemory(const MemoryInputs& inputs, const JobSettings& settings,
                              const JobTuning& tuning = {});

}  // namespace analyzer
