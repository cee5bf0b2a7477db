// Helpers of the xlate tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/stops_caught.h"

namespace xlate_testing {

// A sample file: header, comment line, marker, symbols.
inline std::string Sample(const std::string& symbols, const std::string& comment = "sample") {
  return "XLATE\r\n" + comment + "\r\n^$^\r\n" + symbols;
}

// Every byte value from first to last, in order.
inline std::string ByteRange(int first, int last) {
  std::string bytes;
  for (int value = first; value <= last; ++value) bytes += static_cast<char>(value);
  return bytes;
}

}  // namespace xlate_testing
