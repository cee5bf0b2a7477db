// The whole analyzer over bytes in memory: the same units the program runs, in the same order,
// with memory in place of the files. Used by tests and fuzzers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

struct AnalyzerInputs {
  std::string_view dictionary, rules, text;
  bool debugMode = false;
  bool fastPath = true;    // off: the halving lookup, and every rule through the matcher
  int64_t stepLimit = -1;  // forms searched before the run is cut off; negative: no limit
};

struct AnalyzerOutcome {
  int status = 0;
  std::string outfile, console;
  std::string report;  // empty unless reported
  bool reported = false;
};

AnalyzerOutcome AnalyzeInMemory(const AnalyzerInputs& inputs);

}  // namespace testing_support
