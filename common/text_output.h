// Text output: strings and integers with an optional field width (right-justified
// with blanks, a longer value written whole, width 0 the value alone), and CR LF line ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/byte_stream.h"

namespace common {

inline void PutBlanks(ByteSink& sink, int count) {
  for (; count > 0; --count) sink.Put(' ');
}

inline void PutText(ByteSink& sink, std::string_view text, int width = 0) {
  PutBlanks(sink, width - static_cast<int>(text.size()));
  sink.Write(text);
}

// Decimal, with a leading '-' when negative and no leading zeros.
void PutInt(ByteSink& sink, int64_t value, int width = 0);

// The same into `at`, which has room for the width or 21 characters, whichever is more; returns
// the end of what it wrote.
char* FormatInt(char* at, int64_t value, int width = 0);

inline void PutLineEnd(ByteSink& sink) {
  sink.Write("\r\n");
  if (sink.FlushesLines()) sink.Flush();
}

inline void PutLine(ByteSink& sink, std::string_view text) {
  sink.Write(text);
  PutLineEnd(sink);
}

}  // namespace common
