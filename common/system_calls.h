// The operating-system calls of the file layer, in one place, so that a test can make one of
// them fail on purpose.
//
// Test hook: when the environment variable CPTOOLS_FAULT holds "<call>:<n>:<errno>" at the
// start of the program, the n-th call of that kind fails with that errno (a number) and without
// any effect (a close gives the descriptor back, as a failed close does); "<call>:<n>+:<errno>"
// makes every later call of that kind fail too. The kinds are
// open, read (ReadAt included), write (Truncate included) and close. Each failure so made is
// told on standard error as "fault: <call> <n> <fd or path>". Without the variable each call
// costs one test of a flag that never changes.
#pragma once

#include <sys/types.h>

namespace common::sys {

int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* into, size_t count);
ssize_t Write(int fd, const void* from, size_t count);
int Close(int fd);
// Reads at a given offset without moving the file position.
ssize_t ReadAt(int fd, void* into, size_t count, off_t offset);
int Truncate(int fd, off_t length);

}  // namespace common::sys
