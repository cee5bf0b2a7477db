#include "agreement.h"

#include <algorithm>
#include <string_view>

#include "cp866_utf8.h"
#include "plain_search.h"

namespace reference {

namespace {

using analyzer::MemoryOutcome;

std::string FirstDifference(std::string_view part, std::string_view got, std::string_view wanted) {
  if (got == wanted) return {};
  const auto at = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end()).first;
  return std::string(part) + " differs from byte " + std::to_string(at - got.begin());
}

// What differs between two outcomes: the status, the files and the console, and for runs in the
// same mode the lines for standard error too.
std::string Difference(const MemoryOutcome& got, const MemoryOutcome& wanted, bool sameMode) {
  if (got.status != wanted.status) {
    return "the status is " + std::to_string(got.status) + ", not " + std::to_string(wanted.status);
  }
  if (got.reported != wanted.reported) return "the report is made or not";
  std::string difference = FirstDifference("outfile", got.outfile, wanted.outfile);
  if (difference.empty()) difference = FirstDifference("the console", got.console, wanted.console);
  if (difference.empty()) difference = FirstDifference("the report", got.report, wanted.report);
  if (difference.empty() && sameMode) {
    difference = FirstDifference("standard error", got.errors, wanted.errors);
  }
  return difference;
}

MemoryOutcome Utf8FormOf(const MemoryOutcome& outcome) {
  MemoryOutcome form = outcome;
  form.outfile = common::Utf8String(outcome.outfile);
  form.console = common::Utf8String(outcome.console);
  form.report = common::Utf8String(outcome.report);
  return form;
}

// The settings that must give what the plain search gave.
struct Setting {
  const char* name;
  bool utf8Form;   // the UTF-8 form of a CP866 case
  bool several;    // several searches at once
  bool keepsRuns;  // with the run cache
};
constexpr Setting kSettings[] = {
    {"the fast search", false, false, false},
    {"the fast search with its run cache", false, false, true},
    {"several searches at once", false, true, true},
    {"the UTF-8 form", true, false, false},
    {"the UTF-8 form with several searches at once", true, true, true},
};

}  // namespace

Agreement RunUnderEverySetting(const AgreementCase& which) {
  Agreement agreement;
  agreement.plain = analyzer::AnalyzeInMemory(
      which.inputs, {.debugMode = which.debugMode, .utf8 = which.utf8, .maxForms = which.maxForms},
      PlainSearch());
  const std::string dictionary = common::Utf8String(which.inputs.dictionary);
  const std::string rules = common::Utf8String(which.inputs.rules);
  const std::string text = common::Utf8String(which.inputs.text);
  const MemoryOutcome utf8Form = Utf8FormOf(agreement.plain);

  for (const Setting& setting : kSettings) {
    if (setting.utf8Form && which.utf8) continue;
    const analyzer::AnalysisSettings settings{.debugMode = which.debugMode,
                                              .utf8 = which.utf8 || setting.utf8Form,
                                              .jobs = setting.several ? which.jobs : 1,
                                              .maxForms = which.maxForms};
    const analyzer::TrialSettings trial{.keepsRuns = setting.keepsRuns,
                                        .stretchBytes = which.stretchBytes};
    const MemoryOutcome got = analyzer::AnalyzeInMemory(
        setting.utf8Form ? analyzer::MemoryInputs{dictionary, rules, text} : which.inputs, settings,
        trial);
    const std::string difference =
        Difference(got, setting.utf8Form ? utf8Form : agreement.plain, !setting.utf8Form);
    if (!difference.empty()) {
      agreement.disagreement = std::string(setting.name) + ": " + difference;
      break;
    }
  }
  return agreement;
}

}  // namespace reference
