/*
 * Builds random dictionaries, rule books and texts for the analyzer. RandomAnalyzerCase joins
 * lines from the other functions, and the random choices are drawn from the Random passed in, so
 * their order decides the case.
 */
#include "tests/support/random_cases.h"

namespace testing_support {

std::string RandomEntryLine(Random& random, int maxWordLength, std::string_view note) {
  std::string line = random.From(kWordBytes, 1 + random.Below(maxWordLength));
  return line.append(" ")
      .append(random.From(kSignatureBytes, 1))
      .append(" ")
      .append(note)
      .append("\r\n");
}

std::string RandomSignature(Random& random, const Shape& shape) {
  // One signature in three gets a random length instead of the usual ten.
  return random.OneIn(3) ? random.From(shape.signatureBytes, 1 + random.Below(12))
                         : random.From(shape.signatureBytes, 10);
}

std::string RandomRuleLine(Random& random, const Shape& shape) {
  std::string pattern = random.From(
      shape.patternBytes,
      shape.minPatternLength + random.Below(shape.maxPatternLength - shape.minPatternLength));
  // An empty pattern is given a star in any case, as an empty field would shift those after it.
  if (pattern.empty() || random.OneIn(2)) {
    pattern.insert(static_cast<size_t>(random.Below(static_cast<int>(pattern.size()) + 1)), 1, '*');
  }
  std::string line = RandomSignature(random, shape);
  // A braced list is evaluated left to right, which keeps the order of the draws fixed.
  for (const std::string& field :
       {pattern, RandomSignature(random, shape), random.From(kPatternBytes, 1 + random.Below(5))}) {
    line.append(" ").append(field);
  }
  return line.append(" .\r\n");
}

AnalyzerCase RandomAnalyzerCase(Random& random) {
  constexpr std::string_view kTextBytes = "\xa0\xa1\xa5\xf1\x80\x85\xf0 .1*-\r\n\xb3\xfc\x1a";
  AnalyzerCase made;
  for (int e = random.Below(12); e > 0; --e) {
    // The falling counter serves as the note, so no two entries of a case share one.
    made.dictionary += RandomEntryLine(random, 5, std::to_string(e));
  }
  for (int k = random.Below(12); k > 0; --k) made.rules += RandomRuleLine(random);
  made.text = random.From(kTextBytes, random.Below(200));
  made.debugMode = random.OneIn(2);
  return made;
}

}  // namespace testing_support
