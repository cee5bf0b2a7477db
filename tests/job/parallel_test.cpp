// Several searches at once write exactly what one writes: random cases cut into stretches of a
// few bytes, in both code pages, in debug mode and not, with guesses for the words that reach no
// entry and without, and runs that end in the stop for an unknown procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/agreement.h"
#include "reference/memory_job.h"
#include "tests/support/random_cases.h"

namespace {

using testing_support::AnalyzerCase;
using testing_support::Random;

// The case's text repeated, so that there are many stretches even when they are long.
std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Two to five searches, on stretches of one to eight bytes or up to 300.
reference::AgreementCase InStretches(const analyzer::MemoryInputs& inputs, Random& random) {
  return {.inputs = inputs,
          .jobs = 2 + random.Below(4),
          .stretchBytes = static_cast<size_t>(1 + random.Below(random.OneIn(2) ? 8 : 300))};
}

TEST(ParallelAnalysis, WritesWhatOneSearchWrites) {
  Random random(16);
  for (int trial = 0; trial < 300; ++trial) {
    AnalyzerCase made = testing_support::RandomAnalyzerCase(random);
    made.text = Repeated(made.text, 1 + random.Below(20));
    // A rule with a procedure the analyzer does not know stops the run where it first applies.
    if (random.OneIn(4))
      made.rules += "x......... *" + random.From("\xa0\xa1", 1) + " s * proc\r\n";
    reference::AgreementCase which = InStretches(made.Inputs(), random);
    which.debugMode = made.debugMode;
    which.guess = trial % 2 == 1;
    ASSERT_EQ(reference::RunUnderEverySetting(which).disagreement, "") << "trial " << trial;
  }
}

TEST(ParallelAnalysis, TakesAnyBytesInUtf8) {
  // Broken sequences and characters cut anywhere, for stretches cut after ASCII only.
  Random random(1616);
  const char* const pieces[] = {"\xd0\xb0", "\xd0\x9a", " ",        "\xe2\x94\x80",
                                "\xd0",     "\x80",     "\xe2\x94", "\xff",
                                "\xd1\x91", ".",        "\r\n",     "\xf0\x9f\x98\x80"};
  for (int trial = 0; trial < 200; ++trial) {
    std::string text;
    for (int i = random.Below(400); i > 0; --i) text += pieces[random.Below(12)];
    reference::AgreementCase which =
        InStretches({"\xd0\xb0 x a\r\n", "x......... *\xd0\xb0 s * .\r\n", text}, random);
    which.utf8 = true;
    which.guess = trial % 2 == 1;
    ASSERT_EQ(reference::RunUnderEverySetting(which).disagreement, "") << "trial " << trial;
  }
}

// A series of texts (some empty, some many stretches long): any number of searches on stretches
// of any size writes every outfile, the console, the report, the table and the stream that one
// search writes, also where a text stops the run; and without a stop each outfile is that of the
// text's run of its own.
TEST(ParallelAnalysis, ASeriesOfTextsIsWrittenAsOneSearchWritesIt) {
  Random random(32);
  for (int trial = 0; trial < 150; ++trial) {
    AnalyzerCase made = testing_support::RandomAnalyzerCase(random);
    const bool stops = random.OneIn(4);
    if (stops) made.rules += "x......... *" + random.From("\xa0\xa1", 1) + " s * proc\r\n";
    std::vector<std::string> texts;
    for (int i = 1 + random.Below(5); i > 0; --i) {
      texts.push_back(random.OneIn(5) ? "" : Repeated(made.text, 1 + random.Below(8)));
    }
    analyzer::MemoryInputs inputs = made.Inputs();
    inputs.texts.assign(texts.begin(), texts.end());
    analyzer::JobSettings settings;
    settings.debugMode = made.debugMode;
    settings.series = true;
    settings.stats = settings.table = settings.json = true;
    const analyzer::MemoryOutcome one = analyzer::AnalyzeInMemory(inputs, settings);
    settings.jobs = 2 + random.Below(4);
    analyzer::JobTuning tuning;
    tuning.stretchBytes = static_cast<size_t>(1 + random.Below(random.OneIn(2) ? 8 : 300));
    ASSERT_EQ(analyzer::AnalyzeInMemory(inputs, settings, tuning), one) << "trial " << trial;
    if (stops) continue;
    ASSERT_EQ(one.outfiles.size(), texts.size()) << "trial " << trial;
    for (size_t text = 0; text < texts.size(); ++text) {
      analyzer::JobSettings alone;
      alone.debugMode = made.debugMode;
      const analyzer::MemoryOutcome own =
          analyzer::AnalyzeInMemory({made.dictionary, made.rules, texts[text]}, alone);
      ASSERT_EQ(own.outfile, one.outfiles[text]) << "trial " << trial << ", text " << text;
    }
  }
}

}  // namespace
