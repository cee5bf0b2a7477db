// Several searches at once write exactly what one writes: random cases cut into stretches of a
// few bytes, in both code pages, in debug mode and not, with guesses for the words that reach no
// entry and without, and runs that end in the stop for an unknown procedure.
#include <gtest/gtest.h>

#include <string>

#include "reference/agreement.h"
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

}  // namespace
