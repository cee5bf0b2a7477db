// What both systems' sides of the system-call seam share: the test hook (see system_calls.h),
// whose plan CPTOOLS_FAULT gives, read once before main, and which each side asks before every
// call of a kind it knows; and the unique part of a temporary file's name.
#pragma once

#include <cstddef>

namespace common::sys::fault {

enum Call {
  kOpenCall,
  kReadCall,
  kWriteCall,
  kCloseCall,
  kStatCall,
  kChmodCall,
  kSyncCall,
  kRenameCall,
  kThreadCall,
  kMapCall,
  kCallKinds
};

// Whether CPTOOLS_FAULT holds a plan; without one no call is counted.
extern const bool armed;
// Whether the failure planned is a short write: half of the bytes taken, and no error.
extern const bool shortWrites;

// Counts a call of that kind and tells whether it is to fail; a failure is told on standard
// error ("fault: <call> <n> <path>", or "... fd <fd>" without a path) and sets errno.
bool Fails(Call call, int fd, const char* path);

// The same, for a write of count bytes: false with count halved (at least 1) where the plan
// shortens writes, true where the write is to fail.
bool FailsWrite(int fd, std::size_t& count);

// Given by each system's side: writes to standard error past the hook.
void TellStandardError(const char* text, std::size_t length);

}  // namespace common::sys::fault

namespace common::sys {

// The six characters that make a temporary name unique: another for every try, and a different
// series in every process (process is its number).
void FillUniquePart(char* unique, unsigned long process);

}  // namespace common::sys
