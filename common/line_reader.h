// Lines of the analyzer's text files: a CR ends a line and an LF right after it belongs to the
// line end; an LF that follows no CR ends a line too, as on this system; a 0x1A byte ends the
// text; a last line without a line end is a line; characters after the 255th of a line are
// dropped.
#pragma once

#include "common/bounded_string.h"
#include "common/byte_stream.h"

namespace common {

using TextLine = BoundedString<255>;

inline constexpr char kEndOfText = 0x1A;

class LineReader {
 public:
  explicit LineReader(ByteSource& source) : source_(source) {}

  // True at the physical end and in front of a 0x1A byte.
  bool AtEnd() { return source_.AtEnd() || source_.Peek() == kEndOfText; }
  // Reads the next line; at the end it gives the empty line. Returns how many characters the
  // line held, those dropped past its capacity included.
  size_t ReadLine(TextLine& line);

 private:
  ByteSource& source_;
};

}  // namespace common
