#include "line_reader.h"

namespace common {

namespace {

bool EndsLine(char byte) {
  return byte == '\r' || byte == '\n' || byte == kEndOfText;
}

// The place of the first CR, LF or 0x1A, or the size when there is none.
size_t LineStop(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size() && !EndsLine(bytes[at])) ++at;
  return at;
}

}  // namespace

size_t LineReader::ReadLine(TextLine& line) {
  line.Clear();
  size_t length = 0;
  while (!source_.AtEnd()) {
    const std::string_view window = source_.Window();
    const size_t stop = LineStop(window);
    // Characters past the line's capacity are dropped.
    line.Append(window.substr(0, stop));
    length += stop;
    source_.Skip(stop);
    if (stop == window.size()) continue;
    // A 0x1A stays where it is: it ends the text.
    if (window[stop] == kEndOfText) return length;
    source_.Skip(1);
    if (window[stop] == '\r' && !source_.AtEnd() && source_.Peek() == '\n') source_.Take();
    return length;
  }
  return length;
}

}  // namespace common
