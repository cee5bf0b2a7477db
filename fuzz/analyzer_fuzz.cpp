// The whole analyzer on a fuzzed dictionary, rule book and text, under every setting that must
// give the same bytes (the plain search sets them; the fast paths without and with the run cache,
// two searches at once, the UTF-8 form of the case; with the word table, the word stream and the
// counts of the words found, and without them; with guesses for the words that reach no entry
// for every other size in fifty), with a small bound on the forms of one
// word's search, so that no input makes a run slow and many reach the bound. The UTF-8 mode must
// take the raw bytes too.
#include <cstdio>

#include "common/stops.h"
#include "fuzz/fuzz_support.h"
#include "reference/agreement.h"
#include "reference/memory_job.h"

namespace {

// The bound on a word's forms, from 1 to 50 by the input's size: a few dozen reach every part of
// the search, and words end at the bound inside a run, between runs and at a run given again.
int64_t MaxFormsFor(size_t size) {
  return 1 + static_cast<int64_t>(size % 50);
}

// Guesses for the words that reach no entry, for half the inputs of every bound.
bool GuessesFor(size_t size) {
  return size / 50 % 2 == 1;
}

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
                                       .maxForms = MaxFormsFor(size),
                                       .guess = GuessesFor(size),
                                       .jobs = 2,
                                       .stretchBytes = 1 + size % 61});
  Require(EndsWell(agreement.plain.status), "the analyzer ends well or with an orderly stop");
  if (!agreement.disagreement.empty()) {
    std::fprintf(stderr, "%s\n", agreement.disagreement.c_str());
    Require(false, "every setting gives the bytes of the plain search");
  }
  // And the UTF-8 mode takes any bytes: broken sequences, characters CP866 lacks.
  const analyzer::MemoryOutcome raw =
      analyzer::AnalyzeInMemory(inputs, {.debugMode = !debug.empty(),
                                         .encoding = common::TextEncoding::kUtf8,
                                         .stats = true,
                                         .guess = GuessesFor(size),
                                         .table = true,
                                         .json = true,
                                         .maxForms = MaxFormsFor(size)});
  Require(EndsWell(raw.status), "the UTF-8 mode ends well or with an orderly stop on any bytes");
  return 0;
}
