#include "analyzer/text/encoding_guess.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "analyzer/text/code_page_text.h"
#include "analyzer/text/utf8_text.h"

namespace analyzer {

namespace {

using common::TextEncoding;

constexpr size_t kCandidateCount = 4;
constexpr std::array<TextEncoding, kCandidateCount> kCandidates = {
    TextEncoding::kCp866, TextEncoding::kCp1251, TextEncoding::kKoi8R, TextEncoding::kIso88595};

// How often each letter stands in Russian text, in thousandths, by its lower-cased CP866 byte:
// о е а и н т с р в л к м д п у я ы з ь б г ч й х ж ш ю ц щ э ф ъ ё.
struct Frequency {
  unsigned char cp866;
  double thousandths;
};
constexpr Frequency kFrequencies[] = {
    {0xAE, 110}, {0xA5, 85}, {0xA0, 80}, {0xA8, 74},  {0xAD, 67}, {0xE2, 63}, {0xE1, 55},
    {0xE0, 47},  {0xA2, 45}, {0xAB, 44}, {0xAA, 35},  {0xAC, 32}, {0xA4, 30}, {0xAF, 28},
    {0xE3, 26},  {0xEF, 20}, {0xEB, 19}, {0xA7, 17},  {0xEC, 17}, {0xA1, 16}, {0xA3, 17},
    {0xE7, 14},  {0xA9, 12}, {0xE5, 10}, {0xA6, 9},   {0xE8, 7},  {0xEE, 6},  {0xE6, 5},
    {0xE9, 4},   {0xED, 3},  {0xE4, 3},  {0xEA, 0.4}, {0xF1, 0.4}};
// A byte that stands for no letter is as likely in a Russian text as a rare letter.
constexpr double kNonLetterThousandths = 0.5;
// A capital right after a small letter, which a word seldom holds, weighs as much as a few rare
// letters: a text whose words begin with capitals reads so in the code page whose capitals are
// the other's small letters (CP1251 and KOI8-R).
constexpr double kLogLikelihoodOfCapitalInWord = -5;

// What the bytes 0x80 to 0xFF weigh read in one candidate: whether each is a letter there, and
// the logarithm of how likely it is in Russian text.
struct Weights {
  std::array<bool, 128> letter{};
  std::array<double, 128> logLikelihood{};
};

Weights WeightsOf(TextEncoding encoding) {
  std::array<double, 256> byLetter{};
  for (const Frequency& frequency : kFrequencies) byLetter[frequency.cp866] = frequency.thousandths;
  const LetterTable& letters = LettersOf(encoding);
  Weights weights;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const unsigned char letter = letters[byte];
    weights.letter[byte - 0x80] = letter != 0;
    weights.logLikelihood[byte - 0x80] =
        std::log((letter != 0 ? byLetter[letter] : kNonLetterThousandths) / 1000);
  }
  return weights;
}

// The candidates, a bit each, in which each byte 0x80 to 0xFF is a small letter, and those in
// which it is a capital: so one pass over the bytes counts capitals after small letters in all.
struct Cases {
  std::array<uint8_t, 128> small{}, capital{};
};

Cases CasesOf(const std::array<TextEncoding, kCandidateCount>& candidates) {
  Cases cases;
  for (size_t i = 0; i < kCandidateCount; ++i) {
    const LetterTable& letters = LettersOf(candidates[i]);
    for (int byte = 0x80; byte < 0x100; ++byte) {
      const unsigned char letter = letters[byte];
      if (letter == 0) continue;
      const char value = static_cast<char>(byte);
      const bool capital = CharacterAt({&value, 1}, candidates[i]).cp866 != letter;
      (capital ? cases.capital : cases.small)[byte - 0x80] |= static_cast<uint8_t>(1u << i);
    }
  }
  return cases;
}

// What the first bytes of a text hold, for each candidate alike.
struct Counts {
  std::array<int64_t, 128> bytes{};    // each byte 0x80 to 0xFF
  std::array<int64_t, 128> repeats{};  // each such byte right after itself
  // Capitals right after a small letter, by the candidates in which they are (bits as in Cases).
  std::array<int64_t, 16> capitalsAfterSmall{};
  int64_t high = 0, asciiLetters = 0;
};

Counts CountsOf(std::string_view bytes, const Cases& cases) {
  Counts counts;
  uint8_t afterSmall = 0;  // the candidates in which the byte before is a small letter
  char before = 0;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x80) {
      const size_t index = value - 0x80;
      ++counts.bytes[index];
      counts.repeats[index] += byte == before;
      ++counts.capitalsAfterSmall[afterSmall & cases.capital[index]];
      afterSmall = cases.small[index];
    } else {
      counts.asciiLetters += (value | 0x20) >= 'a' && (value | 0x20) <= 'z';
      afterSmall = 0;
    }
    before = byte;
  }
  for (const int64_t count : counts.bytes) counts.high += count;
  return counts;
}

// The candidate the bytes read as by far most likely, if any.
std::optional<TextEncoding> PlainCodePageOf(std::string_view bytes) {
  static const std::array<Weights, kCandidateCount> kWeights = [] {
    std::array<Weights, kCandidateCount> weights;
    for (size_t i = 0; i < kCandidateCount; ++i) weights[i] = WeightsOf(kCandidates[i]);
    return weights;
  }();
  static const Cases kCases = CasesOf(kCandidates);
  const Counts counts = CountsOf(bytes, kCases);
  std::array<double, kCandidateCount> likelihood{};
  std::array<int64_t, kCandidateCount> letters{}, repeatedLetters{};
  for (size_t i = 0; i < kCandidateCount; ++i) {
    for (size_t byte = 0; byte < 128; ++byte) {
      likelihood[i] += static_cast<double>(counts.bytes[byte]) * kWeights[i].logLikelihood[byte];
      letters[i] += kWeights[i].letter[byte] ? counts.bytes[byte] : 0;
      repeatedLetters[i] += kWeights[i].letter[byte] ? counts.repeats[byte] : 0;
    }
    for (size_t in = 0; in < counts.capitalsAfterSmall.size(); ++in) {
      if ((in >> i & 1) != 0) {
        likelihood[i] +=
            kLogLikelihoodOfCapitalInWord * static_cast<double>(counts.capitalsAfterSmall[in]);
      }
    }
  }
  size_t best = 0;
  for (size_t i = 1; i < kCandidateCount; ++i) {
    if (likelihood[i] > likelihood[best]) best = i;
  }
  double margin = INFINITY;
  for (size_t i = 0; i < kCandidateCount; ++i) {
    if (i != best) margin = std::min(margin, likelihood[best] - likelihood[i]);
  }
  // Plain: most high bytes are letters, more than the ASCII letters, few of them the letter
  // before them again (as lines of box drawing would be in another code page), and the text is
  // some e^10 times likelier in this candidate than in the next, by a fifth at least for each
  // letter.
  const auto letterCount = static_cast<double>(letters[best]);
  const bool plain = 4 * letters[best] >= 3 * counts.high && letters[best] > counts.asciiLetters &&
                     10 * repeatedLetters[best] < letters[best] && margin >= 10 &&
                     margin >= 0.2 * letterCount;
  if (!plain || kCandidates[best] == TextEncoding::kIso88595) return std::nullopt;
  return kCandidates[best];
}

}  // namespace

std::optional<TextEncoding> PlainEncodingOf(std::string_view bytes) {
  if (IsPlainlyUtf8Russian(bytes)) return TextEncoding::kUtf8;
  return PlainCodePageOf(bytes);
}

}  // namespace analyzer
