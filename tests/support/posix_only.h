// What a test needs that only POSIX systems have (symbolic and hard links, permission bits,
// FIFOs, terminals, signals, /dev and /proc, the limits of a process): the Windows build skips
// such a test, or such a case of a table, and says why.
#pragma once

#include <gtest/gtest.h>

namespace testing_support {

#ifdef _WIN32
inline constexpr bool kPosixSystem = false;
#else
inline constexpr bool kPosixSystem = true;
#endif
// The device that takes every byte and gives none.
inline constexpr const char* kNullDevice = kPosixSystem ? "/dev/null" : "NUL";

}  // namespace testing_support

// Skips the rest of the test where the system is not a POSIX one, with the reason.
#define SKIP_WITHOUT_POSIX(reason)     \
  if (testing_support::kPosixSystem) { \
  } else                               \
    GTEST_SKIP() << (reason)
