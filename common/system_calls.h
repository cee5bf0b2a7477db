// The operating-system calls of the file layer, in one place, so that a test can make one of
// them fail on purpose.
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
