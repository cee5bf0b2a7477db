#include "system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace common::sys {

int Open(const char* path, int flags, mode_t mode) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t Read(int fd, void* into, size_t count) {
  ssize_t got;
  do got = ::read(fd, into, count);
  while (got < 0 && errno == EINTR);
  return got;
}

ssize_t Write(int fd, const void* from, size_t count) {
  ssize_t put;
  do put = ::write(fd, from, count);
  while (put < 0 && errno == EINTR);
  return put;
}

int Close(int fd) {
  return ::close(fd);
}

ssize_t ReadAt(int fd, void* into, size_t count, off_t offset) {
  ssize_t got;
  do got = ::pread(fd, into, count, offset);
  while (got < 0 && errno == EINTR);
  return got;
}

int Truncate(int fd, off_t length) {
  int result;
  do result = ::ftruncate(fd, length);
  while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace common::sys
