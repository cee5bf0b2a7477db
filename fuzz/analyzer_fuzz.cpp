// The whole analyzer on a fuzzed dictionary, rule book and text, with the search cut off after
// a small number of steps so that no input makes a run slow. The run is made twice, with and
// without the search's fast paths, which must change nothing.
#include "analyzer_harness.h"
#include "fuzz_support.h"
#include "stops.h"

namespace {

// Forms searched before the analysis stops; a few hundred reach every part of the search.
constexpr int64_t kStepLimit = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzing::Require;
  if (size > fuzzing::kMaxInputSize) return 0;
  // A fourth part that is not empty switches the debug mode on.
  const auto [dictionary, rules, text, debug] =
      fuzzing::SplitInput<4>(fuzzing::BytesOf(data, size));
  testing_support::AnalyzerInputs inputs{dictionary, rules, text, !debug.empty(), true, kStepLimit};
  const testing_support::AnalyzerOutcome indexed = testing_support::AnalyzeInMemory(inputs);
  inputs.fastPath = false;
  const testing_support::AnalyzerOutcome plain = testing_support::AnalyzeInMemory(inputs);
  Require(indexed.status == common::kSuccessStatus || indexed.status == common::kFailureStatus,
          "the analyzer ends well or with an orderly stop");
  Require(indexed.status == plain.status && indexed.outfile == plain.outfile &&
              indexed.console == plain.console && indexed.report == plain.report &&
              indexed.reported == plain.reported,
          "the fast paths change nothing");
  return 0;
}
