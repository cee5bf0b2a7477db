// Helpers of the xlate tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stops.h"

namespace xlate_testing {

// The stop a piece of work ends with; fails the test when it ends without one.
inline common::Stop StopOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const common::Stop& stop) {
    return stop;
  }
  ADD_FAILURE() << "no stop";
  return {};
}

// The console line of a stop, with its line end.
inline std::string LineOf(const common::Stop& stop) {
  return (stop.IsFatal() ? common::FatalMessage(stop.status, stop.site) : stop.message) + "\r\n";
}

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
