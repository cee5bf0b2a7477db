// Catching the stop that a piece of work ends with, as RunProgram would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stops.h"

namespace testing_support {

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
  return common::ConsoleLine(stop) + "\r\n";
}

// The message of an orderly stop with the failure status.
inline std::string OrderlyMessageOf(const std::function<void()>& work) {
  const common::Stop stop = StopOf(work);
  EXPECT_FALSE(stop.IsFatal());
  EXPECT_EQ(stop.status, common::kFailureStatus);
  return stop.message;
}

}  // namespace testing_support
