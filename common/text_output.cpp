#include "common/text_output.h"

#include <array>
#include <cstring>

namespace common {

namespace {

// "00" to "99", for two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Works on the magnitude as unsigned, so the most negative value has one too.
uint64_t MagnitudeOf(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// 10 to the power of each index, 10^18 the last.
constexpr std::array<int64_t, 19> kPowersOfTen = [] {
  std::array<int64_t, 19> powers{1};
  for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// The characters of a value written out, its sign with them.
int LengthOf(int64_t value) {
  const uint64_t magnitude = MagnitudeOf(value);
  size_t digits = 1;
  while (digits < kPowersOfTen.size() && magnitude >= static_cast<uint64_t>(kPowersOfTen[digits])) {
    ++digits;
  }
  return static_cast<int>(digits) + (value < 0 ? 1 : 0);
}

// The digits of a value, ending at `end`; returns where they begin.
char* DigitsBefore(char* end, int64_t value) {
  uint64_t magnitude = MagnitudeOf(value);
  for (; magnitude >= 100; magnitude /= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (magnitude % 100)], 2);
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * magnitude], 2);
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--end = '-';
  return end;
}

}  // namespace

void PutInt(ByteSink& sink, int64_t value, int width) {
  char digits[24];
  char* const start = DigitsBefore(digits + sizeof digits, value);
  PutText(sink, {start, static_cast<size_t>(digits + sizeof digits - start)}, width);
}

char* FormatInt(char* at, int64_t value, int width) {
  // The digits are written in their place, from its end, with no copy.
  const int length = LengthOf(value);
  for (int blanks = width - length; blanks > 0; --blanks) *at++ = ' ';
  char* const end = at + length;
  DigitsBefore(end, value);
  return end;
}

}  // namespace common
