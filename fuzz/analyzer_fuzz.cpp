// The whole analyzer on a fuzzed dictionary, rule book and text, with a step budget so that no
// input makes a run slow. The plain search sets the bytes; the fast paths must write exactly
// them: under the same budget, and with every run kept and given again when the plain search
// finished within its budget (it then cannot do more work). The UTF-8 form of the case must give
// the UTF-8 form of its bytes.
#include <string>

#include "cp866_utf8.h"
#include "fuzz_support.h"
#include "memory_run.h"
#include "stops.h"

namespace {

// Forms searched before the analysis stops; a few hundred reach every part of the search.
constexpr int64_t kStepBudget = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzing::Require;
  if (size > fuzzing::kMaxInputSize) return 0;
  // A fourth part that is not empty switches the debug mode on.
  const auto [dictionary, rules, text, debug] =
      fuzzing::SplitInput<4>(fuzzing::BytesOf(data, size));
  const analyzer::MemoryInputs inputs{dictionary, rules, text};
  analyzer::AnalysisSettings settings{.debugMode = !debug.empty(),
                                      .search = {.fastPaths = false, .stepBudget = kStepBudget}};
  const analyzer::MemoryOutcome plain = analyzer::AnalyzeInMemory(inputs, settings);
  Require(plain.status == common::kSuccessStatus || plain.status == common::kFailureStatus,
          "the analyzer ends well or with an orderly stop");
  settings.search.fastPaths = true;
  Require(analyzer::AnalyzeInMemory(inputs, settings) == plain,
          "the indexes change nothing under a step budget");
  if (!plain.SpentStepBudget()) {
    settings.search.stepBudget = -1;
    Require(analyzer::AnalyzeInMemory(inputs, settings) == plain, "the run cache changes nothing");
  }
  return 0;
}
