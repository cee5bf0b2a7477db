/*
 * Wraps the POSIX and Linux calls the program needs in thin functions, many of which can be made
 * to fail by a plan read from the environment. A hooked wrapper checks plan.armed, lets Fails
 * count the call, and on a planned failure returns its error value with errno set, as though the
 * system had refused; a planned close failure and a shortened write still reach the system. Where
 * a wrapper retries after EINTR, the hook counts the call once, before the loop.
 */
#include "common/system_calls.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/hash_mix.h"

namespace common::sys {

namespace {

// The order must match kCallNames, and kCallKinds must stay last, because it serves as the number
// of kinds.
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
constexpr std::string_view kCallNames[kCallKinds] = {"open",  "read", "write",  "close",  "stat",
                                                     "chmod", "sync", "rename", "thread", "map"};

// The failure the test hook asks for, read once before main.
struct FaultPlan {
  bool armed = false;
  Call call = kOpenCall;
  long nth = 0;
  bool lasting = false;  // every call from the n-th on fails
  int error = 0;         // kShortWrite: the write takes half of what it is given, and says so
};

constexpr int kShortWrite = -1;

// Calls ::write directly: through Write, the report of a failed write would itself be counted and,
// under a lasting plan, fail and report again without end.
void TellStandardError(const char* text, size_t length) {
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text, length);
}

// Takes the number off the front of text and leaves the rest: "3+:28" gives 3 and leaves "+:28".
// Zero, negative and overflowing numbers are refused.
bool ParseNumber(std::string_view& text, long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value <= 0) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

// "<call>:<n>[+]:<errno>", or "write:<n>[+]:short"
bool ParsePlan(std::string_view text, FaultPlan& plan) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  int call = 0;
  while (call < kCallKinds && kCallNames[call] != text.substr(0, colon)) ++call;
  // The search ran past the last name, so the call is unknown.
  if (call == kCallKinds) return false;
  plan.call = static_cast<Call>(call);
  text.remove_prefix(colon + 1);
  if (!ParseNumber(text, plan.nth)) return false;
  plan.lasting = !text.empty() && text.front() == '+';
  if (plan.lasting) text.remove_prefix(1);
  if (text.empty() || text.front() != ':') return false;
  text.remove_prefix(1);
  if (text == "short") {
    plan.error = kShortWrite;
    // Only a write can be cut short, so "read:1:short" is refused.
    return plan.call == kWriteCall;
  }
  long error = 0;
  if (!ParseNumber(text, error) || !text.empty()) return false;
  plan.error = static_cast<int>(error);
  return true;
}

FaultPlan ReadPlan() {
  FaultPlan plan;
  const char* setting = std::getenv("CPTOOLS_FAULT");
  if (setting == nullptr) return plan;
  // A refused setting may have filled some fields already; they have no effect, because the
  // wrappers test armed before anything else in the plan.
  plan.armed = ParsePlan(setting, plan);
  if (!plan.armed) {
    static constexpr char kIgnored[] = "fault: CPTOOLS_FAULT not understood, ignored\n";
    TellStandardError(kIgnored, sizeof kIgnored - 1);
  }
  return plan;
}

FaultPlan plan = ReadPlan();
// The calls of the plan's kind so far, counted by every thread that makes one: the word stream's
// writes and the main thread's go through the hook at once.
std::atomic<long> plannedCalls{0};

// Counts the call and tells whether it is to fail; a failing call sets errno.
bool Fails(Call call, int fd, const char* path) {
  if (call != plan.call) return false;
  // The atomic increment gives each caller its own number, so with a plan that is not lasting
  // exactly one thread meets the n-th call. Relaxed order is enough, as no other data hangs on the
  // count.
  const long n = plannedCalls.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n < plan.nth || (n > plan.nth && !plan.lasting)) return false;
  char report[512];
  const int length = path != nullptr ? std::snprintf(report, sizeof report, "fault: %s %ld %s\n",
                                                     kCallNames[call].data(), n, path)
                                     : std::snprintf(report, sizeof report, "fault: %s %ld fd %d\n",
                                                     kCallNames[call].data(), n, fd);
  // snprintf returns the length the full text would have had, so a long path is capped at the 511
  // characters the buffer holds.
  TellStandardError(report, std::min(static_cast<size_t>(length), sizeof report - 1));
  // Set after the report, whose own write could change errno.
  errno = plan.error;
  return true;
}

// The six characters that make a temporary name unique: another for every try, and a different
// series in every process.
void FillUniquePart(char* unique) {
  static constexpr std::string_view kCharacters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t state =
      static_cast<uint64_t>(::getpid()) << 32 ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // One step of the sequence serves all six characters, each a remainder by 62; a value of 61
  // would give "9AAAAA".
  uint64_t bits = NextSplitMix(state);
  for (int i = 0; i < 6; ++i, bits /= kCharacters.size()) {
    unique[i] = kCharacters[bits % kCharacters.size()];
  }
}

}  // namespace

int Open(const char* path, int flags, mode_t mode) {
  if (plan.armed && Fails(kOpenCall, -1, path)) [[unlikely]]
    return -1;
  int fd;
  // O_CLOEXEC is added to the caller's flags, so that no descriptor opened here passes to a
  // program started by exec.
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t Read(int fd, void* into, size_t count) {
  if (plan.armed && Fails(kReadCall, fd, nullptr)) [[unlikely]]
    return -1;
  ssize_t got;
  do got = ::read(fd, into, count);
  while (got < 0 && errno == EINTR);
  return got;
}

// May write fewer bytes than asked even without a plan; the caller must go on from the count
// returned.
ssize_t Write(int fd, const void* from, size_t count) {
  if (plan.armed && Fails(kWriteCall, fd, nullptr)) [[unlikely]] {
    if (plan.error != kShortWrite) return -1;
    // What a full disk or a signal can leave: part of the bytes written, and no error.
    count = std::max<size_t>(1, count / 2);
  }
  ssize_t put;
  do put = ::write(fd, from, count);
  while (put < 0 && errno == EINTR);
  return put;
}

int Close(int fd) {
  // A close that fails on purpose still gives the descriptor back, as a real failed close does.
  if (plan.armed && Fails(kCloseCall, fd, nullptr)) [[unlikely]] {
    // Keeps the planned error, which the real close could overwrite.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  // Not retried after EINTR: Linux has released the descriptor by then, and a second close could
  // hit one that another thread has just been given.
  return ::close(fd);
}

// Leaves the descriptor's file position alone, and counts together with Read as one kind of call.
ssize_t ReadAt(int fd, void* into, size_t count, off_t offset) {
  if (plan.armed && Fails(kReadCall, fd, nullptr)) [[unlikely]]
    return -1;
  ssize_t got;
  do got = ::pread(fd, into, count, offset);
  while (got < 0 && errno == EINTR);
  return got;
}

// Shares the count of Write: under write:3 two calls of Write and one of WriteAt reach the third.
ssize_t WriteAt(int fd, const void* from, size_t count, off_t offset) {
  if (plan.armed && Fails(kWriteCall, fd, nullptr)) [[unlikely]] {
    if (plan.error != kShortWrite) return -1;
    count = std::max<size_t>(1, count / 2);
  }
  ssize_t put;
  do put = ::pwrite(fd, from, count, offset);
  while (put < 0 && errno == EINTR);
  return put;
}

int Truncate(int fd, off_t length) {
  // A short-write plan is ruled out before Fails is asked, so truncations do not use up its
  // numbers; under any other write plan they count as writes.
  if (plan.armed && plan.error != kShortWrite && Fails(kWriteCall, fd, nullptr)) [[unlikely]]
    return -1;
  int result;
  do result = ::ftruncate(fd, length);
  while (result < 0 && errno == EINTR);
  return result;
}

// Counted as a write, with the same exception for short writes as Truncate. The offset is from the
// start of the file.
off_t Seek(int fd, off_t offset) {
  if (plan.armed && plan.error != kShortWrite && Fails(kWriteCall, fd, nullptr)) [[unlikely]]
    return -1;
  return ::lseek(fd, offset, SEEK_SET);
}

int MakeTemporaryFileAt(int directory, char* name) {
  if (plan.armed && Fails(kOpenCall, -1, name)) [[unlikely]]
    return -1;
  // The names are random: as many taken in a row mean something other than bad luck.
  constexpr int kTries = 100;
  // The name must end in six characters to be overwritten: for "out.XXXXXX", 10 long, this points
  // at index 4.
  char* const unique = name + std::strlen(name) - 6;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kTries; ++tries) {
    FillUniquePart(unique);
    do fd = ::openat(directory, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    // O_EXCL makes the open fail with EEXIST when the name is taken, and only that is worth
    // another name; any other error ends the search with errno intact.
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

int ChangeMode(int fd, mode_t mode) {
  if (plan.armed && Fails(kChmodCall, fd, nullptr)) [[unlikely]]
    return -1;
  return ::fchmod(fd, mode);
}

int ChangeOwner(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}

int Sync(int fd) {
  if (plan.armed && Fails(kSyncCall, fd, nullptr)) [[unlikely]]
    return -1;
  int result;
  do result = ::fsync(fd);
  while (result < 0 && errno == EINTR);
  return result;
}

// Both names are taken relative to the same directory, and an existing target is replaced in one
// step.
int RenameAt(int directory, const char* from, const char* to) {
  if (plan.armed && Fails(kRenameCall, -1, from)) [[unlikely]]
    return -1;
  return ::renameat(directory, from, directory, to);
}

int UnlinkAt(int directory, const char* name) {
  return ::unlinkat(directory, name, 0);
}

ssize_t ListAttributes(int fd, char* names, size_t size) {
  return ::flistxattr(fd, names, size);
}

ssize_t GetAttribute(int fd, const char* name, void* value, size_t size) {
  return ::fgetxattr(fd, name, value, size);
}

int SetAttribute(int fd, const char* name, const void* value, size_t size) {
  // Flags of 0 create the attribute or replace one already there.
  return ::fsetxattr(fd, name, value, size, 0);
}

// Gives null on failure, which includes a length of 0, as mmap refuses it. The mapping outlives
// the closing of fd and is ended by Unmap with the same length.
const void* MapFile(int fd, size_t bytes) {
  if (plan.armed && Fails(kMapCall, fd, nullptr)) [[unlikely]]
    return nullptr;
  void* const start = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  if (start == MAP_FAILED) return nullptr;
  // Advice only: the large pages first, so that the reading in can map the file's by them.
  ::madvise(start, bytes, MADV_HUGEPAGE);
  ::madvise(start, bytes, MADV_POPULATE_READ);
  return start;
}

int Unmap(const void* start, size_t bytes) {
  return ::munmap(const_cast<void*>(start), bytes);
}

int Stat(const char* path, struct stat* info) {
  if (plan.armed && Fails(kStatCall, -1, path)) [[unlikely]]
    return -1;
  return ::stat(path, info);
}

int FileStatus(int fd, struct stat* info) {
  if (plan.armed && Fails(kStatCall, fd, nullptr)) [[unlikely]]
    return -1;
  return ::fstat(fd, info);
}

// Describes a symbolic link itself, where Stat follows it to its target.
int LinkStatus(const char* path, struct stat* info) {
  if (plan.armed && Fails(kStatCall, -1, path)) [[unlikely]]
    return -1;
  return ::lstat(path, info);
}

int Access(const char* path, int mode) {
  if (plan.armed && Fails(kStatCall, -1, path)) [[unlikely]]
    return -1;
  // AT_EACCESS checks with the effective user and group, as an open would; plain access uses the
  // real ones.
  return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

char* CurrentDirectory(char* into, size_t size) {
  return ::getcwd(into, size);
}

// The text gets no null at its end; its length is the return value, and one equal to size may mean
// it was cut.
ssize_t ReadLink(const char* path, char* into, size_t size) {
  return ::readlink(path, into, size);
}

bool IsTerminal(int fd) {
  return ::isatty(fd) == 1;
}

mode_t FileCreationMask() {
  // The mask can be read only by setting it, so it is 0 for a moment until the next call puts it
  // back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

int UsableProcessors() {
  cpu_set_t set;
  // Counts the processors this thread may run on: bound to 2 of 8, it gives 2. The number online
  // is only the fallback, and the result is at least 1.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

// Gives 0 when the system does not tell either figure.
size_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 0;
}

// The result is passed over, since the memory works the same when the kernel declines.
void AdviseLargePages(void* start, size_t bytes) {
  ::madvise(start, bytes, MADV_HUGEPAGE);
}

bool LocalTime(std::tm* into) {
  const std::time_t now = std::time(nullptr);
  return ::localtime_r(&now, into) != nullptr;
}

bool StartThread(std::thread& thread, std::function<void()> body) {
  if (plan.armed && Fails(kThreadCall, -1, "new")) [[unlikely]]
    return false;
  try {
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error& failure) {
    // Turns the exception into errno, so that a real failure reaches the caller just as a planned
    // one does.
    errno = failure.code().value();
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  }
  return false;
}

int SetSignalAction(int signal, const struct sigaction* action, struct sigaction* previous) {
  return ::sigaction(signal, action, previous);
}

int SetSignalMask(int how, const sigset_t* signals, sigset_t* previous) {
  return ::sigprocmask(how, signals, previous);
}

// Skips destructors, exit handlers and the flushing of stdio buffers; _exit may be called from a
// signal handler, which exit may not.
void ExitNow(int status) {
  ::_exit(status);
}

}  // namespace common::sys
