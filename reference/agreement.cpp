#include "reference/agreement.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cp866_utf8.h"
#include "reference/plain_search.h"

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
  if (difference.empty()) difference = FirstDifference("the word table", got.table, wanted.table);
  if (difference.empty()) difference = FirstDifference("the word stream", got.json, wanted.json);
  if (difference.empty()) difference = FirstDifference("the page", got.html, wanted.html);
  if (difference.empty() && sameMode) {
    difference = FirstDifference("standard error", got.errors, wanted.errors);
  }
  return difference;
}

// The word stream of a CP866 text with each offset where the same letter stands in the text's
// UTF-8 form.
std::string Utf8OffsetsOf(std::string_view json, std::string_view text) {
  std::vector<size_t> utf8Offset(text.size() + 1, 0);
  for (size_t at = 0; at < text.size(); ++at) {
    utf8Offset[at + 1] =
        utf8Offset[at] + common::Utf8OfCp866(static_cast<unsigned char>(text[at])).size();
  }
  constexpr std::string_view kOffset = "{\"offset\":";
  std::string form;
  while (!json.empty()) {
    const size_t digits = json.find(',');
    const size_t offset = std::stoull(std::string(json.substr(kOffset.size(), digits)));
    const size_t end = json.find('\n') + 1;
    form.append(kOffset)
        .append(std::to_string(utf8Offset[offset]))
        .append(json.substr(digits, end - digits));
    json.remove_prefix(end);
  }
  return form;
}

MemoryOutcome Utf8FormOf(const MemoryOutcome& outcome, std::string_view text) {
  MemoryOutcome form = outcome;
  form.outfile = common::Utf8String(outcome.outfile);
  form.console = common::Utf8String(outcome.console);
  form.report = common::Utf8String(outcome.report);
  form.json = Utf8OffsetsOf(outcome.json, text);
  return form;
}

// What a run without the word outputs must give: the same without them and without the line of
// the counts of the words found.
MemoryOutcome WithoutWordOutputs(const MemoryOutcome& outcome) {
  MemoryOutcome without = outcome;
  without.table.clear();
  without.json.clear();
  without.html.clear();
  const size_t stats =
      without.console.starts_with("slov=") ? 0 : without.console.find("\nslov=") + 1;
  if (stats != std::string::npos + 1) {
    without.console.erase(stats, without.console.find('\n', stats) + 1 - stats);
  }
  return without;
}

// The settings that must give what the plain search gave.
struct Setting {
  const char* name;
  bool utf8Form;  // the UTF-8 form of a CP866 case
  bool several;   // several searches at once
  // With the word table, the word stream, the page and the counts of the words found.
  bool wordOutputs;
  // The run cache's store: kNoRuns for no run cache, none given for the program's own.
  std::optional<size_t> keptRunBytes;
  // The data from their image, prepared first.
  bool fromImage = false;
};
constexpr size_t kNoRuns = 0;
// A store this small fills within a few dozen runs and starts again.
constexpr size_t kSmallStore = 4096;
constexpr Setting kSettings[] = {
    {"the fast search", false, false, true, kNoRuns},
    {"the fast search with its run cache", false, false, true, std::nullopt},
    {"the fast search with its run cache, without the word outputs", false, false, false,
     std::nullopt},
    {"the fast search with a run cache that fills", false, false, true, kSmallStore},
    {"several searches at once, each with a run cache that fills", false, true, true, kSmallStore},
    {"several searches at once", false, true, true, std::nullopt},
    {"several searches at once, without the word outputs", false, true, false, std::nullopt},
    {"the UTF-8 form", true, false, true, kNoRuns},
    {"the UTF-8 form with several searches at once", true, true, true, std::nullopt},
    {"the data from their image", false, false, true, std::nullopt, true},
};

// A run from the image of the data, prepared as the program prepares it; where the preparing
// stops, its outcome. Whether a stop of the preparing stands for the run's: the same status and
// console (its standard error lacks the remarks on the text, which it does not read).
struct ImageRun {
  MemoryOutcome outcome;
  bool prepareStopped;
};
ImageRun FromImage(const analyzer::MemoryInputs& inputs, analyzer::JobSettings settings,
                   const analyzer::JobTuning& tuning) {
  MemoryOutcome prepared = analyzer::PrepareInMemory(inputs, settings);
  if (prepared.status != 0) return {std::move(prepared), true};
  settings.fromImage = true;
  return {analyzer::AnalyzeInMemory(
              {.dictionary = {}, .rules = {}, .text = inputs.text, .image = prepared.image},
              settings, tuning),
          false};
}

analyzer::JobSettings SettingsFor(const AgreementCase& which, bool utf8, int jobs,
                                  bool wordOutputs) {
  return {.debugMode = which.debugMode,
          .utf8 = utf8,
          .jobs = jobs,
          .stats = wordOutputs,
          .table = wordOutputs,
          .json = wordOutputs,
          .html = wordOutputs,
          .maxForms = which.maxForms};
}

}  // namespace

Agreement RunUnderEverySetting(const AgreementCase& which) {
  Agreement agreement;
  agreement.plain = analyzer::AnalyzeInMemory(which.inputs, SettingsFor(which, which.utf8, 1, true),
                                              PlainSearch());
  const std::string dictionary = common::Utf8String(which.inputs.dictionary);
  const std::string rules = common::Utf8String(which.inputs.rules);
  const std::string text = common::Utf8String(which.inputs.text);
  const MemoryOutcome utf8Form = Utf8FormOf(agreement.plain, which.inputs.text);
  const MemoryOutcome withoutWordOutputs = WithoutWordOutputs(agreement.plain);

  for (const Setting& setting : kSettings) {
    if (setting.utf8Form && which.utf8) continue;
    const analyzer::JobSettings settings =
        SettingsFor(which, which.utf8 || setting.utf8Form, setting.several ? which.jobs : 1,
                    setting.wordOutputs);
    const analyzer::JobTuning tuning{.keptRunBytes = setting.keptRunBytes,
                                     .stretchBytes = which.stretchBytes};
    const analyzer::MemoryInputs inputs =
        setting.utf8Form ? analyzer::MemoryInputs{dictionary, rules, text} : which.inputs;
    const ImageRun run = setting.fromImage
                             ? FromImage(inputs, settings, tuning)
                             : ImageRun{analyzer::AnalyzeInMemory(inputs, settings, tuning), false};
    const MemoryOutcome& wanted = setting.utf8Form      ? utf8Form
                                  : setting.wordOutputs ? agreement.plain
                                                        : withoutWordOutputs;
    const std::string difference =
        Difference(run.outcome, wanted, !setting.utf8Form && !run.prepareStopped);
    if (!difference.empty()) {
      agreement.disagreement = std::string(setting.name) + ": " + difference;
      break;
    }
  }
  return agreement;
}

}  // namespace reference
