#include "common/line_reader.h"

#include <cstdint>
#include <cstring>

namespace common {

namespace {

bool EndsLine(char byte) {
  return byte == '\r' || byte == '\n' || byte == kEndOfText;
}

// Whether any of the eight bytes of `word` is `byte`.
bool HasByte(uint64_t word, char byte) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t differs = word ^ (kOnes * static_cast<unsigned char>(byte));
  return ((differs - kOnes) & ~differs & (kOnes << 7)) != 0;
}

// The place of the first CR, LF or 0x1A, or the size when there is none; eight bytes at a time
// up to the eight that hold one.
size_t LineStop(std::string_view bytes) {
  size_t at = 0;
  for (uint64_t word = 0; at + 8 <= bytes.size(); at += 8) {
    std::memcpy(&word, bytes.data() + at, 8);
    if (HasByte(word, '\r') || HasByte(word, '\n') || HasByte(word, kEndOfText)) break;
  }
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
