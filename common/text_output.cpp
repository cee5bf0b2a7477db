#include "text_output.h"

namespace common {

void PutInt(ByteSink& sink, int64_t value, int width) {
  char digits[24];
  char* start = digits + sizeof digits;
  // Works on the magnitude as unsigned, so the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--start = '-';
  PutText(sink, {start, static_cast<size_t>(digits + sizeof digits - start)}, width);
}

}  // namespace common
