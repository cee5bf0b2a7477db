// The outputs' formats on a fuzzed dictionary, rule book and text, read as CP866, as UTF-8 as
// they stand, and in their UTF-8 form: every line of the word stream is one strict JSON object
// in UTF-8 and ends in LF, every row of the word table (its heading too) is eight cells in UTF-8
// and ends in LF, and the page is its head, its data and its tail, the data strict JSON in UTF-8
// with no "<", so that the page holds exactly the script elements of its head and tail. The
// analysis with three searches at once must write what one search writes. A small bound on the
// forms of one word's search keeps every input quick.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "analyzer/outputs/page/page.h"
#include "common/cp866_utf8.h"
#include "common/stops.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/strict_json.h"
#include "reference/memory_job.h"

namespace {

using fuzzing::Require;

// The bound on a word's forms, from 1 to 50 by the input's size.
int64_t MaxFormsFor(size_t size) {
  return 1 + static_cast<int64_t>(size % 50);
}

void RequireStrictJson(std::string_view text, const char* what) {
  const std::string fault = fuzzing::StrictJsonFault(text);
  if (fault.empty()) return;
  std::fprintf(stderr, "%s\n", fault.c_str());
  Require(false, what);
}

// Calls each(line) for each line of the text, without its LF; the text must end in one.
template <typename Each>
void ForEachLine(std::string_view text, const char* what, Each each) {
  Require(text.empty() || text.back() == '\n', what);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    each(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

void CheckStream(std::string_view stream) {
  ForEachLine(stream, "the word stream ends in LF", [](std::string_view line) {
    Require(fuzzing::IsUtf8(line), "a line of the word stream is UTF-8");
    Require(line.starts_with('{'), "a line of the word stream is an object");
    RequireStrictJson(line, "a line of the word stream is strict JSON");
  });
}

void CheckTable(std::string_view table) {
  ForEachLine(table, "the word table ends in LF", [](std::string_view row) {
    Require(fuzzing::IsUtf8(row), "a row of the word table is UTF-8");
    Require(std::count(row.begin(), row.end(), '\t') == 7, "a row of the word table has 8 cells");
  });
}

size_t ScriptElements(std::string_view html) {
  size_t count = 0;
  for (size_t at = html.find("<script"); at != std::string_view::npos;
       at = html.find("<script", at + 1)) {
    ++count;
  }
  return count;
}

void CheckPage(std::string_view page) {
  const std::string_view head = analyzer::kPageHead, tail = analyzer::kPageTail;
  Require(
      page.size() >= head.size() + tail.size() && page.starts_with(head) && page.ends_with(tail),
      "the page is its head, its data and its tail");
  const std::string_view data = page.substr(head.size(), page.size() - head.size() - tail.size());
  Require(data.find('<') == std::string_view::npos, "the page's data holds no \"<\"");
  Require(ScriptElements(page) == ScriptElements(head) + ScriptElements(tail),
          "the page holds exactly its own script elements");
  Require(fuzzing::IsUtf8(data), "the page's data is UTF-8");
  RequireStrictJson(data, "the page's data is strict JSON");
}

// The case in one encoding: the outputs of one search, as three searches at once write them too,
// with outfile written in order and with each search writing its bytes into it.
void CheckOutputs(const analyzer::MemoryInputs& inputs, bool utf8, bool debugMode, int64_t maxForms,
                  size_t stretchBytes) {
  analyzer::JobSettings settings{
      .debugMode = debugMode,
      .encoding = utf8 ? common::TextEncoding::kUtf8 : common::TextEncoding::kCp866,
      .stats = true,
      .table = true,
      .json = true,
      .html = true,
      .maxForms = maxForms};
  const analyzer::MemoryOutcome one = analyzer::AnalyzeInMemory(inputs, settings);
  Require(one.status == common::kSuccessStatus || one.status == common::kFailureStatus,
          "the analyzer ends well or with an orderly stop");
  settings.jobs = 3;
  const analyzer::MemoryOutcome three =
      analyzer::AnalyzeInMemory(inputs, settings, {.stretchBytes = stretchBytes});
  Require(three == one, "three searches at once write what one writes");
  const analyzer::MemoryOutcome placed = analyzer::AnalyzeInMemory(
      inputs, settings, {.stretchBytes = stretchBytes, .placedTextBytes = 0, .placedJobs = 2});
  Require(placed == one, "three searches writing into outfile each write what one writes");
  // A stop leaves the outputs as far as they got.
  if (one.status != common::kSuccessStatus) return;
  CheckStream(one.json);
  CheckTable(one.table);
  CheckPage(one.html);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzing::kMaxInputSize) return 0;
  // A fourth part that is not empty switches the debug mode on.
  const auto [dictionary, rules, text, debug] =
      fuzzing::SplitInput<4>(fuzzing::BytesOf(data, size));
  const int64_t maxForms = MaxFormsFor(size);
  // The searches at once cut stretches of a few bytes.
  const size_t stretchBytes = 1 + size % 61;
  const analyzer::MemoryInputs raw{dictionary, rules, text};
  CheckOutputs(raw, false, !debug.empty(), maxForms, stretchBytes);
  CheckOutputs(raw, true, !debug.empty(), maxForms, stretchBytes);
  const std::string dictionaryUtf8 = common::Utf8String(dictionary);
  const std::string rulesUtf8 = common::Utf8String(rules);
  const std::string textUtf8 = common::Utf8String(text);
  CheckOutputs({dictionaryUtf8, rulesUtf8, textUtf8}, true, !debug.empty(), maxForms, stretchBytes);
  return 0;
}
