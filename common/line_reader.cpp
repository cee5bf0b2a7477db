#include "line_reader.h"

namespace common {

void LineReader::ReadLine(TextLine& line) {
  line.Clear();
  while (!AtEnd()) {
    const char byte = source_.Take();
    if (byte == '\r') {
      if (!source_.AtEnd() && source_.Peek() == '\n') source_.Take();
      return;
    }
    line.Append(byte);
  }
}

}  // namespace common
