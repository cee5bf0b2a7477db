// The whole analyzer on a fuzzed dictionary, rule book and text, under every setting that must
// give the same bytes (the plain search sets them; the fast paths under the same step budget,
// with the run cache and two searches at once when the plain search finished within its
// budget; the UTF-8 form of the case), with a step budget so that no input makes a run slow. The
// UTF-8 mode must take the raw bytes too.
#include <cstdio>

#include "agreement.h"
#include "fuzz_support.h"
#include "memory_analysis.h"
#include "stops.h"

namespace {

// Forms searched before the analysis stops; a few hundred reach every part of the search.
constexpr int64_t kStepBudget = 1000;

bool EndsWell(int status) {
  return status == common::kSuccessStatus || status == common::kFailureStatus;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzing::Require;
  if (size > fuzzing::kMaxInputSize) return 0;
  // A fourth part that is not empty switches the debug mode on.
  const auto [dictionary, rules, text, debug] =
      fuzzing::SplitInput<4>(fuzzing::BytesOf(data, size));
  const analyzer::MemoryInputs inputs{dictionary, rules, text};
  // The two searches at once cut stretches of a few bytes.
  const reference::Agreement agreement =
      reference::RunUnderEverySetting({.inputs = inputs,
                                       .debugMode = !debug.empty(),
                                       .stepBudget = kStepBudget,
                                       .jobs = 2,
                                       .stretchBytes = 1 + size % 61});
  Require(EndsWell(agreement.plain.status), "the analyzer ends well or with an orderly stop");
  if (!agreement.disagreement.empty()) {
    std::fprintf(stderr, "%s\n", agreement.disagreement.c_str());
    Require(false, "every setting gives the bytes of the plain search");
  }
  // And the UTF-8 mode takes any bytes: broken sequences, characters CP866 lacks.
  const analyzer::MemoryOutcome raw = analyzer::AnalyzeInMemory(
      inputs, {.debugMode = !debug.empty(), .utf8 = true}, {.stepBudget = kStepBudget});
  Require(EndsWell(raw.status), "the UTF-8 mode ends well or with an orderly stop on any bytes");
  return 0;
}
