#include "analyzer/text/encoding_guess.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "analyzer/text/code_page_text.h"
#include "analyzer/text/utf8_text.h"

namespace analyzer {

namespace {

using common::TextEncoding;

constexpr TextEncoding kCandidates[] = {TextEncoding::kCp866, TextEncoding::kCp1251,
                                        TextEncoding::kKoi8R, TextEncoding::kIso88595};
constexpr size_t kCandidateCount = std::size(kCandidates);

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

// What the bytes 0x80 to 0xFF weigh read in one candidate: whether each is a small letter or a
// capital there, and the logarithm of how likely it is in Russian text.
struct Weights {
  std::array<bool, 128> letter{};
  std::array<bool, 128> capital{};
  std::array<double, 128> logLikelihood{};
};

Weights WeightsOf(TextEncoding encoding) {
  std::array<double, 256> byLetter{};
  for (const Frequency& frequency : kFrequencies) byLetter[frequency.cp866] = frequency.thousandths;
  const LetterTable& letters = LettersOf(encoding);
  Weights weights;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const unsigned char letter = letters[byte];
    const TextCharacter character = CharacterAt(std::string(1, static_cast<char>(byte)), encoding);
    weights.letter[byte - 0x80] = letter != 0;
    weights.capital[byte - 0x80] = letter != 0 && character.cp866 != letter;
    weights.logLikelihood[byte - 0x80] =
        std::log((letter != 0 ? byLetter[letter] : kNonLetterThousandths) / 1000);
  }
  return weights;
}

// How many capitals stand right after a small letter.
int64_t CapitalsAfterSmallLetters(std::string_view bytes, const Weights& weights) {
  int64_t capitals = 0;
  bool afterSmallLetter = false;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    const bool letter = value >= 0x80 && weights.letter[value - 0x80];
    const bool capital = letter && weights.capital[value - 0x80];
    capitals += afterSmallLetter && capital;
    afterSmallLetter = letter && !capital;
  }
  return capitals;
}

// The candidate the bytes read as by far most likely, if any.
std::optional<TextEncoding> PlainCodePageOf(std::string_view bytes) {
  static const std::array<Weights, kCandidateCount> kWeights = [] {
    std::array<Weights, kCandidateCount> weights;
    for (size_t i = 0; i < kCandidateCount; ++i) weights[i] = WeightsOf(kCandidates[i]);
    return weights;
  }();
  // Each byte 0x80 to 0xFF, and how often it repeats the byte before it.
  std::array<int64_t, 128> counts{}, repeats{};
  int64_t high = 0, asciiLetters = 0;
  char before = 0;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x80) {
      ++counts[value - 0x80];
      repeats[value - 0x80] += byte == before;
      ++high;
    } else {
      asciiLetters += (value | 0x20) >= 'a' && (value | 0x20) <= 'z';
    }
    before = byte;
  }
  std::array<double, kCandidateCount> likelihood{};
  for (size_t i = 0; i < kCandidateCount; ++i) {
    likelihood[i] = kLogLikelihoodOfCapitalInWord *
                    static_cast<double>(CapitalsAfterSmallLetters(bytes, kWeights[i]));
  }
  std::array<int64_t, kCandidateCount> letters{}, repeatedLetters{};
  for (size_t i = 0; i < kCandidateCount; ++i) {
    for (size_t byte = 0; byte < 128; ++byte) {
      likelihood[i] += static_cast<double>(counts[byte]) * kWeights[i].logLikelihood[byte];
      letters[i] += kWeights[i].letter[byte] ? counts[byte] : 0;
      repeatedLetters[i] += kWeights[i].letter[byte] ? repeats[byte] : 0;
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
  const bool plain = 4 * letters[best] >= 3 * high && letters[best] > asciiLetters &&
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
