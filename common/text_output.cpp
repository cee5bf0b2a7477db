#include "text_output.h"

#include <algorithm>

namespace common {

namespace {

// The digits of a value, ending at `end`; returns where they begin.
char* DigitsBefore(char* end, int64_t value) {
  // Works on the magnitude as unsigned, so the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--end = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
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
  char digits[24];
  char* const start = DigitsBefore(digits + sizeof digits, value);
  const auto count = static_cast<int>(digits + sizeof digits - start);
  for (int blanks = width - count; blanks > 0; --blanks) *at++ = ' ';
  return std::copy(start, digits + sizeof digits, at);
}

}  // namespace common
