// Random cases for the differential tests: strings over small alphabets, so that words,
// patterns and signatures meet often, and whole dictionaries, rule books and texts.
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "reference/memory_job.h"

namespace testing_support {

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  int Below(int bound) { return static_cast<int>(engine_() % static_cast<unsigned>(bound)); }
  bool OneIn(int n) { return Below(n) == 0; }
  // A string of `length` characters drawn from `alphabet`.
  std::string From(std::string_view alphabet, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += alphabet[Below(static_cast<int>(alphabet.size()))];
    return text;
  }

 private:
  std::mt19937 engine_;
};

// Few letters, so that patterns and words meet often; digits, "*" and "." among them.
inline constexpr std::string_view kWordBytes =
    "\xa0\xa1\xa5\xf1"
    "1*.";
inline constexpr std::string_view kPatternBytes =
    "\xa0\xa1\xa5\xf1"
    "1234*.";
inline constexpr std::string_view kSignatureBytes = "xs.a";

// Short words and patterns meet often; long ones reach past the bytes the filters pack, and many
// class letters more than fill the index's groups.
struct Shape {
  std::string_view patternBytes;
  int minPatternLength, maxPatternLength;
  int maxWordLength;
  std::string_view signatureBytes;
};
inline constexpr Shape kShort{kPatternBytes, 0, 6, 8, kSignatureBytes};
inline constexpr Shape kLong{
    "\xa0\xa1\xa5\xf1"
    "1234.",
    12, 22, 26, "xs.abcdefghijklmnopqrstu"};

// A dictionary line of a random word and class letter.
std::string RandomEntryLine(Random& random, int maxWordLength, std::string_view note);
std::string RandomSignature(Random& random, const Shape& shape = kShort);
std::string RandomRuleLine(Random& random, const Shape& shape = kShort);

// A whole case: up to a dozen entries and rules of the short shape, a text of up to 200 bytes
// of letters, the bytes the rules use, line ends, box drawing, 0x1A and signs, debug mode or
// not.
struct AnalyzerCase {
  std::string dictionary, rules, text;
  bool debugMode;

  analyzer::MemoryInputs Inputs() const { return {dictionary, rules, text}; }
};
AnalyzerCase RandomAnalyzerCase(Random& random);

}  // namespace testing_support
