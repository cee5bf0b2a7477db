#include "reference/agreement.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cp866_utf8.h"
#include "reference/plain_data_encoding.h"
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

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// The UTF-8 form of a data file: a file read as UTF-8 is its own; for one read as CP866, the
// UTF-8 of its characters, after a byte order mark where nothing else would show UTF-8.
std::string Utf8DataFormOf(std::string_view file) {
  if (PlainShowsUtf8(file)) return std::string(file);
  const std::string form = common::Utf8String(file);
  return PlainShowsUtf8(form) ? form : std::string(kByteOrderMark) + form;
}

MemoryOutcome Utf8FormOf(const MemoryOutcome& outcome, std::string_view text) {
  MemoryOutcome form = outcome;
  form.outfile = common::Utf8String(outcome.outfile);
  form.console = common::Utf8String(outcome.console);
  form.report = common::Utf8String(outcome.report);
  form.json = Utf8OffsetsOf(outcome.json, text);
  return form;
}

// CP866 bytes in a code page other than CP866: each character it lacks as "?".
std::string InCodePage(std::string_view cp866, const common::CodePage& page) {
  std::string bytes;
  for (const char byte : cp866) bytes += page.ofCp866[static_cast<unsigned char>(byte)];
  return bytes;
}

// A CP866 text's characters that a code page lacks as "?", as the text reads in that code page.
std::string LackingAsQuestionMarks(std::string_view cp866, const common::CodePage& page) {
  std::string text;
  for (const char byte : cp866) {
    const char inPage = page.ofCp866[static_cast<unsigned char>(byte)];
    text += inPage == '?' ? '?' : byte;
  }
  return text;
}

// What the case in another code page gives: the bytes of the outcome of its CP866 form (the
// same text with the characters the code page lacks as "?") in the code page, the word outputs
// as they are, since they are UTF-8 and the text keeps its offsets.
MemoryOutcome CodePageFormOf(const MemoryOutcome& outcome, const common::CodePage& page) {
  MemoryOutcome form = outcome;
  form.outfile = InCodePage(outcome.outfile, page);
  form.console = InCodePage(outcome.console, page);
  form.report = InCodePage(outcome.report, page);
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
  // The case in this encoding: the UTF-8 form of a CP866 case (its data too, unless
  // dataAsTheyStand) or its form in another code page (its data as they stand); CP866: the case
  // as it stands.
  common::TextEncoding form;
  bool several;  // several searches at once
  // With the word table, the word stream, the page and the counts of the words found.
  bool wordOutputs;
  // The run cache's store: kNoRuns for no run cache, none given for the program's own.
  std::optional<size_t> keptRunBytes;
  bool dataAsTheyStand = false;
  // Several searches write outfile's bytes in their places themselves, whatever the text's size.
  bool placed = false;
  // The data from their image, prepared first.
  bool fromImage = false;
};
constexpr size_t kNoRuns = 0;
// A store this small fills within a few dozen runs and starts again.
constexpr size_t kSmallStore = 4096;
using common::TextEncoding;
constexpr Setting kSettings[] = {
    {"the fast search", TextEncoding::kCp866, false, true, kNoRuns},
    {"the fast search with its run cache", TextEncoding::kCp866, false, true, std::nullopt},
    {"the fast search with its run cache, without the word outputs", TextEncoding::kCp866, false,
     false, std::nullopt},
    {"the fast search with a run cache that fills", TextEncoding::kCp866, false, true, kSmallStore},
    {"several searches at once, each with a run cache that fills", TextEncoding::kCp866, true, true,
     kSmallStore},
    {"several searches at once", TextEncoding::kCp866, true, true, std::nullopt},
    {"several searches at once, without the word outputs", TextEncoding::kCp866, true, false,
     std::nullopt},
    {"several searches at once, each writing its bytes into outfile", TextEncoding::kCp866, true,
     true, std::nullopt, false, true},
    {"several searches at once, each writing its bytes into outfile, without the word outputs",
     TextEncoding::kCp866, true, false, kSmallStore, false, true},
    {"the UTF-8 form", TextEncoding::kUtf8, false, true, kNoRuns},
    {"the UTF-8 form with several searches at once", TextEncoding::kUtf8, true, true, std::nullopt},
    {"the UTF-8 form with several searches at once, each writing its bytes into outfile",
     TextEncoding::kUtf8, true, true, std::nullopt, false, true},
    {"the UTF-8 form beside the data as they stand", TextEncoding::kUtf8, false, true, kNoRuns,
     true},
    {"the CP1251 form", TextEncoding::kCp1251, false, true, kNoRuns},
    {"the KOI8-R form with several searches at once", TextEncoding::kKoi8R, true, true,
     std::nullopt},
    {"the ISO-8859-5 form", TextEncoding::kIso88595, false, true, kNoRuns},
    {"the data from their image", TextEncoding::kCp866, false, true, std::nullopt, false, false,
     true},
};
// The text's size from which several searches write outfile in place, for a setting that has
// them do it whatever the size, and for one that has them write it in order; and with any number
// of searches.
constexpr size_t kAlwaysPlaced = 0;
constexpr size_t kNeverPlaced = SIZE_MAX;
constexpr int kSeveral = 2;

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

analyzer::JobSettings SettingsFor(const AgreementCase& which, TextEncoding encoding, int jobs,
                                  bool wordOutputs) {
  return {.debugMode = which.debugMode,
          .encoding = encoding,
          .jobs = jobs,
          .stats = wordOutputs,
          .guess = which.guess,
          .table = wordOutputs,
          .json = wordOutputs,
          .html = wordOutputs,
          .maxForms = which.maxForms};
}

}  // namespace

// The inputs of a setting and what it must give.
struct Expected {
  analyzer::MemoryInputs inputs;
  MemoryOutcome outcome;
  std::string text;  // the text of the inputs, where it is made
};

Agreement RunUnderEverySetting(const AgreementCase& which) {
  Agreement agreement;
  const TextEncoding read = which.utf8 ? TextEncoding::kUtf8 : TextEncoding::kCp866;
  agreement.plain =
      analyzer::AnalyzeInMemory(which.inputs, SettingsFor(which, read, 1, true), PlainSearch());
  const std::string dictionary = Utf8DataFormOf(which.inputs.dictionary);
  const std::string rules = Utf8DataFormOf(which.inputs.rules);
  const std::string text = common::Utf8String(which.inputs.text);
  const MemoryOutcome utf8Form = Utf8FormOf(agreement.plain, which.inputs.text);
  const MemoryOutcome withoutWordOutputs = WithoutWordOutputs(agreement.plain);

  // What a setting reads and must give; a code page's form made once it is asked for.
  const auto expected = [&](const Setting& setting, Expected& made) {
    if (setting.form == TextEncoding::kCp866) {
      made.inputs = which.inputs;
      made.outcome = setting.wordOutputs ? agreement.plain : withoutWordOutputs;
    } else if (setting.form == TextEncoding::kUtf8) {
      made.inputs = setting.dataAsTheyStand
                        ? analyzer::MemoryInputs{which.inputs.dictionary, which.inputs.rules, text}
                        : analyzer::MemoryInputs{dictionary, rules, text};
      made.outcome = utf8Form;
    } else {
      const common::CodePage& page = common::CodePageOf(setting.form);
      const std::string cp866Form = LackingAsQuestionMarks(which.inputs.text, page);
      made.text = InCodePage(which.inputs.text, page);
      made.inputs = {which.inputs.dictionary, which.inputs.rules, made.text};
      const MemoryOutcome base =
          cp866Form == which.inputs.text
              ? agreement.plain
              : analyzer::AnalyzeInMemory({which.inputs.dictionary, which.inputs.rules, cp866Form},
                                          SettingsFor(which, read, 1, true), PlainSearch());
      made.outcome = CodePageFormOf(base, page);
    }
  };
  for (const Setting& setting : kSettings) {
    if (setting.form != TextEncoding::kCp866 && which.utf8) continue;
    Expected wanted;
    expected(setting, wanted);
    const TextEncoding encoding = setting.form == TextEncoding::kCp866 ? read : setting.form;
    const analyzer::JobSettings settings =
        SettingsFor(which, encoding, setting.several ? which.jobs : 1, setting.wordOutputs);
    const analyzer::JobTuning tuning{
        .keptRunBytes = setting.keptRunBytes,
        .stretchBytes = which.stretchBytes,
        .placedTextBytes = setting.placed ? kAlwaysPlaced : kNeverPlaced,
        .placedJobs = kSeveral};
    const ImageRun run =
        setting.fromImage
            ? FromImage(wanted.inputs, settings, tuning)
            : ImageRun{analyzer::AnalyzeInMemory(wanted.inputs, settings, tuning), false};
    const std::string difference = Difference(
        run.outcome, wanted.outcome, setting.form == TextEncoding::kCp866 && !run.prepareStopped);
    if (!difference.empty()) {
      agreement.disagreement = std::string(setting.name) + ": " + difference;
      break;
    }
  }
  return agreement;
}

}  // namespace reference
