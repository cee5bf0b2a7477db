// Catching the stop that a piece of work ends with, as RunProgram would.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <functional>
#include <string>

#include "common/stops.h"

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

#ifndef _WIN32  // Windows has no limit of a file's size for a process
// Files of this process may grow to `limit` bytes only while the work runs.
inline common::Stop StopUnderFileSizeLimit(rlim_t limit, const std::function<void()>& work) {
  rlimit saved;
  EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = limit;
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const common::Stop stop = StopOf(work);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  return stop;
}
#endif

}  // namespace testing_support
