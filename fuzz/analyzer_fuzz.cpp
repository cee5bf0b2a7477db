// The whole analyzer on a fuzzed dictionary, rule book and text, with a step budget so that no
// input makes a run slow. The plain search sets the bytes; the fast paths must write exactly
// them: under the same budget, and with every run kept and given again when the plain search
// finished within its budget (it then cannot do more work), with one search and with two at
// once. The UTF-8 form of the case must give the UTF-8 form of its bytes.
#include <string>

#include "cp866_utf8.h"
#include "fuzz_support.h"
#include "memory_analysis.h"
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
    // Two searches at once, on stretches of a few bytes.
    settings.jobs = 2;
    settings.stretchBytes = 1 + size % 61;
    Require(analyzer::AnalyzeInMemory(inputs, settings) == plain,
            "two searches at once write what one writes");
    settings.jobs = 1;
  }
  // The same case in UTF-8 gives the UTF-8 of what it gave.
  const std::string utf8Dictionary = common::Utf8String(dictionary);
  const std::string utf8Rules = common::Utf8String(rules);
  const std::string utf8Text = common::Utf8String(text);
  settings.utf8 = true;
  settings.search.stepBudget = kStepBudget;
  const analyzer::MemoryOutcome utf8 =
      analyzer::AnalyzeInMemory({utf8Dictionary, utf8Rules, utf8Text}, settings);
  Require(utf8.status == plain.status && utf8.outfile == common::Utf8String(plain.outfile) &&
              utf8.console == common::Utf8String(plain.console) &&
              utf8.report == common::Utf8String(plain.report),
          "the UTF-8 form of a case gives the UTF-8 form of its files and console");
  // And the UTF-8 mode takes any bytes: broken sequences, characters CP866 lacks.
  const int raw = analyzer::AnalyzeInMemory(inputs, settings).status;
  Require(raw == common::kSuccessStatus || raw == common::kFailureStatus,
          "the UTF-8 mode ends well or with an orderly stop on any bytes");
  return 0;
}
