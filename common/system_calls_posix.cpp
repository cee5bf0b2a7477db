// The seam on POSIX systems: the calls themselves, with the open flags, the status and the
// signals translated from and to the seam's own terms.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "common/seam_support.h"
#include "common/stops.h"
#include "common/system_calls.h"

namespace common::sys {

namespace fault {

// Goes straight to ::write, because this namespace's Write would put the message itself through
// the fault hook. A failure is dropped, as there is nowhere left to tell it.
void TellStandardError(const char* text, size_t length) {
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text, length);
}

}  // namespace fault

namespace {

using fault::armed;
using fault::Fails;

int SystemFlags(OpenFlags flags) {
  static constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  // The two lowest bits are a number, not separate flags: kWriteOnly | kCreateMissing | kEmptied
  // is 13, and 13 & 3 is 1, so O_WRONLY. Giving kWriteOnly and kReadWrite together would make 3,
  // past the end of the table.
  int system = kAccess[flags & 3];
  if (flags & kCreateMissing) system |= O_CREAT;
  if (flags & kEmptied) system |= O_TRUNC;
  if (flags & kAppending) system |= O_APPEND;
  if (flags & kNoLinkAtEnd) system |= O_NOFOLLOW;
  if (flags & kNoWaiting) system |= O_NONBLOCK;
  if (flags & kFolder) system |= O_DIRECTORY;
  return system;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISLNK(mode)) return FileKind::kSymbolicLink;
  return FileKind::kOther;
}

// The status in the seam's terms, where the call that gave it succeeded.
int Told(int result, const struct stat& status, FileInfo* info) {
  // On failure the status was never filled in, so it must not be read; info stays as it was and
  // errno is still the call's own.
  if (result != 0) return result;
  info->kind = KindOf(status.st_mode);
  info->size = static_cast<uint64_t>(status.st_size);
  info->device = static_cast<uint64_t>(status.st_dev);
  info->index = static_cast<uint64_t>(status.st_ino);
  info->permissions = status.st_mode & 07777;
  info->owner = status.st_uid;
  info->group = status.st_gid;
  return 0;
}

}  // namespace

int Open(const char* path, OpenFlags flags) {
  if (armed && Fails(fault::kOpenCall, -1, path)) [[unlikely]]
    return -1;
  int fd;
  // The creation mask takes its bits from 0666: with a mask of 022 a new file gets 0644. O_CLOEXEC
  // keeps the descriptor out of programs this process may start.
  do fd = ::open(path, SystemFlags(flags) | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

Count Read(int fd, void* into, size_t count) {
  if (armed && Fails(fault::kReadCall, fd, nullptr)) [[unlikely]]
    return -1;
  ssize_t got;
  do got = ::read(fd, into, count);
  while (got < 0 && errno == EINTR);
  return got;
}

Count Write(int fd, const void* from, size_t count) {
  if (armed && fault::FailsWrite(fd, count)) [[unlikely]]
    return -1;
  ssize_t put;
  // Only a write interrupted before it moved a byte is repeated. One that took fewer bytes than
  // asked is returned as it is, and the caller has to write the rest.
  do put = ::write(fd, from, count);
  while (put < 0 && errno == EINTR);
  return put;
}

int Close(int fd) {
  // A close that fails on purpose still gives the descriptor back, as a real failed close does.
  if (armed && Fails(fault::kCloseCall, fd, nullptr)) [[unlikely]] {
    // The real close below may set errno itself, which would hide the error the hook chose.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  // Not repeated on EINTR, unlike the other calls: Linux has already freed the descriptor by then,
  // and a second close could hit a file another thread has just opened under the same number.
  return ::close(fd);
}

Count ReadAt(int fd, void* into, size_t count, Offset offset) {
  if (armed && Fails(fault::kReadCall, fd, nullptr)) [[unlikely]]
    return -1;
  ssize_t got;
  do got = ::pread(fd, into, count, offset);
  while (got < 0 && errno == EINTR);
  return got;
}

Count WriteAt(int fd, const void* from, size_t count, Offset offset) {
  if (armed && fault::FailsWrite(fd, count)) [[unlikely]]
    return -1;
  ssize_t put;
  do put = ::pwrite(fd, from, count, offset);
  while (put < 0 && errno == EINTR);
  return put;
}

int Truncate(int fd, Offset length) {
  // A truncation has no bytes to halve, so the hook passes over it when it makes short writes;
  // otherwise it counts as a write.
  if (armed && !fault::shortWrites && Fails(fault::kWriteCall, fd, nullptr)) [[unlikely]]
    return -1;
  int result;
  do result = ::ftruncate(fd, length);
  while (result < 0 && errno == EINTR);
  return result;
}

Offset Seek(int fd, Offset offset) {
  if (armed && !fault::shortWrites && Fails(fault::kWriteCall, fd, nullptr)) [[unlikely]]
    return -1;
  return ::lseek(fd, offset, SEEK_SET);
}

int MakeTemporaryFileAt(int directory, char* name) {
  if (armed && Fails(fault::kOpenCall, -1, name)) [[unlikely]]
    return -1;
  // The names are random: as many taken in a row mean something other than bad luck.
  constexpr int kTries = 100;
  // The name must be writable and at least six characters long. For "data.XXXXXX", 11 characters,
  // this points at index 5, the first X.
  char* const unique = name + std::strlen(name) - 6;
  int fd = -1;
  // Only a name already taken leads to another try. After the last one fd is still -1 and errno
  // EEXIST; on success name holds the name really used, ready for RenameAt or UnlinkAt.
  for (int tries = 0; fd < 0 && tries < kTries; ++tries) {
    FillUniquePart(unique, static_cast<unsigned long>(::getpid()));
    // O_EXCL makes the test for the name and its creation one step, and refuses a symbolic link
    // that stands there too.
    do fd = ::openat(directory, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

int ChangeMode(int fd, uint32_t permissions) {
  if (armed && Fails(fault::kChmodCall, fd, nullptr)) [[unlikely]]
    return -1;
  return ::fchmod(fd, static_cast<mode_t>(permissions));
}

int ChangeOwner(int fd, const FileInfo& like) {
  // A change of owner can clear the set-user-ID and set-group-ID bits, so a ChangeMode meant to
  // set them has to come after it.
  return ::fchown(fd, like.owner, like.group);
}

int Sync(int fd) {
  if (armed && Fails(fault::kSyncCall, fd, nullptr)) [[unlikely]]
    return -1;
  int result;
  do result = ::fsync(fd);
  while (result < 0 && errno == EINTR);
  return result;
}

int RenameAt(int directory, const char* from, const char* to) {
  if (armed && Fails(fault::kRenameCall, -1, from)) [[unlikely]]
    return -1;
  return ::renameat(directory, from, directory, to);
}

int UnlinkAt(int directory, const char* name) {
  // A single system call without hook, lock or memory allocation, which is what lets a signal
  // handler use it. The flags of 0 mean that a folder is not removed.
  return ::unlinkat(directory, name, 0);
}

Count ListAttributes(int fd, char* names, size_t size) {
  return ::flistxattr(fd, names, size);
}

Count GetAttribute(int fd, const char* name, void* value, size_t size) {
  return ::fgetxattr(fd, name, value, size);
}

int SetAttribute(int fd, const char* name, const void* value, size_t size) {
  // The flags of 0 create the attribute or replace its value, whichever applies.
  return ::fsetxattr(fd, name, value, size, 0);
}

const void* MapFile(int fd, size_t bytes) {
  if (armed && Fails(fault::kMapCall, fd, nullptr)) [[unlikely]]
    return nullptr;
  void* const start = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  // mmap reports failure by MAP_FAILED, which is not a null pointer. The mapping outlives the
  // descriptor, but reading pages past the end of a file that was cut short meanwhile raises
  // SIGBUS.
  if (start == MAP_FAILED) return nullptr;
  // Advice only: the large pages first, so that the reading in can map the file's by them.
  ::madvise(start, bytes, MADV_HUGEPAGE);
  ::madvise(start, bytes, MADV_POPULATE_READ);
  return start;
}

int Unmap(const void* start, size_t bytes) {
  return ::munmap(const_cast<void*>(start), bytes);
}

int Stat(const char* path, FileInfo* info) {
  if (armed && Fails(fault::kStatCall, -1, path)) [[unlikely]]
    return -1;
  struct stat status;
  // Told takes status by reference and runs only after stat has returned, so the order in which
  // the arguments are evaluated does not matter.
  return Told(::stat(path, &status), status, info);
}

int FileStatus(int fd, FileInfo* info) {
  if (armed && Fails(fault::kStatCall, fd, nullptr)) [[unlikely]]
    return -1;
  struct stat status;
  return Told(::fstat(fd, &status), status, info);
}

int LinkStatus(const char* path, FileInfo* info) {
  if (armed && Fails(fault::kStatCall, -1, path)) [[unlikely]]
    return -1;
  struct stat status;
  return Told(::lstat(path, &status), status, info);
}

int Access(const char* path, AccessWanted wanted) {
  if (armed && Fails(fault::kStatCall, -1, path)) [[unlikely]]
    return -1;
  // With nothing asked for, mode is 0, which equals F_OK: only the existence of the file is
  // tested.
  const int mode = (wanted & kMayWrite ? W_OK : 0) | (wanted & kMayEnter ? X_OK : 0);
  // Without AT_EACCESS the test would use the real user and group, not the effective ones an open
  // goes by.
  return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

char* CurrentDirectory(char* into, size_t size) {
  return ::getcwd(into, size);
}

Count ReadLink(const char* path, char* into, size_t size) {
  return ::readlink(path, into, size);
}

size_t RootLength(std::string_view path) {
  return !path.empty() && path.front() == '/' ? 1 : 0;
}

bool IsSeparator(char byte) {
  return byte == '/';
}

std::string ExecutablePath() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path without an error, so a result that fills the whole buffer may be
  // incomplete and counts as unknown. The longest path accepted has 4095 bytes.
  if (length > 0 && static_cast<size_t>(length) < sizeof path) return std::string(path, length);
  return {};
}

bool IsTerminal(int fd) {
  return ::isatty(fd) == 1;
}

uint32_t FileCreationMask() {
  // The mask can only be read by setting it, so it is 0 until the next line puts it back. It
  // belongs to the whole process: no other thread should be creating files meanwhile.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

int UsableProcessors() {
  cpu_set_t set;
  // The affinity mask counts the processors this process is allowed, which may be fewer than those
  // online. The call fails where the machine has more than the set can hold, and the online count
  // serves instead.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

size_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 0;
}

void AllowOpenFiles(size_t files) {
  // The standard streams, the data files, the outputs and room for what the library opens.
  constexpr rlim_t kOwnFiles = 64;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(files) + kOwnFiles;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return;
  // Only the soft limit moves, never above the hard one. For 1000 files wanted is 1064: a soft
  // limit of 256 becomes 1064 under a hard limit of 4096, but 512 under one of 512.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void AdviseLargePages(void* start, size_t bytes) {
  ::madvise(start, bytes, MADV_HUGEPAGE);
}

bool LocalTime(std::tm* into) {
  const std::time_t now = std::time(nullptr);
  return ::localtime_r(&now, into) != nullptr;
}

bool HasDriveLetters() {
  return false;
}

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  return {argv, argv + argc};
}

// ---- ending requests: the signals SIGINT, SIGTERM and SIGHUP

namespace {

// The order matters: a signal's place here is also its place in divertedFrom and its bit in
// heldBefore_.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kEndings = std::size(kEndingSignals);

// The action in force, called by the one handler of the three signals.
std::atomic<EndingAction> endingAction{nullptr};
static_assert(std::atomic<EndingAction>::is_always_lock_free, "read in a signal handler");
// The handling the diversion found, given back as it was.
struct sigaction divertedFrom[kEndings];
EndingAction divertedAction = nullptr;

// 255 for Ctrl-C, as at a DOS prompt, and 128 + the signal's number for the others, as a shell
// reports a signal.
constexpr int StatusOf(int signal) {
  // SIGTERM, 15, gives 143 and SIGHUP, 1, gives 129.
  return signal == SIGINT ? kInterruptStatus : 128 + signal;
}

void TakeEndingSignal(int signal) {
  // The pointer is not tested for null, so an action has to be stored whenever this handler is
  // installed; the functions below keep to that order.
  endingAction.load()(StatusOf(signal));
}

void HandleEndingSignals(struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = TakeEndingSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kEndings; ++i) {
    ::sigaction(kEndingSignals[i], &action, previous != nullptr ? &previous[i] : nullptr);
  }
}

sigset_t EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : kEndingSignals) sigaddset(&ending, signal);
  return ending;
}

}  // namespace

void SetEndingAction(EndingAction action) {
  // Stored before the handler is installed, so that a signal arriving between the two steps finds
  // an action to call.
  endingAction.store(action);
  HandleEndingSignals(nullptr);
}

void DivertEndingRequests(EndingAction action) {
  divertedAction = endingAction.exchange(action);
  HandleEndingSignals(divertedFrom);
}

void RestoreEndingAction() {
  // The old handling returns before the old action does. The other way round, a signal in between
  // could reach TakeEndingSignal with a null action, when none was set before the diversion.
  for (size_t i = 0; i < kEndings; ++i) ::sigaction(kEndingSignals[i], &divertedFrom[i], nullptr);
  endingAction.store(divertedAction);
}

EndingRequestsHeldBack::EndingRequestsHeldBack() : heldBefore_(0) {
  const sigset_t ending = EndingSignals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &ending, &before);
  for (size_t i = 0; i < kEndings; ++i) {
    // If only SIGTERM was blocked already, heldBefore_ becomes 2.
    if (sigismember(&before, kEndingSignals[i]) == 1) heldBefore_ |= 1u << i;
  }
}

EndingRequestsHeldBack::~EndingRequestsHeldBack() {
  sigset_t released;
  sigemptyset(&released);
  for (size_t i = 0; i < kEndings; ++i) {
    // Only what this object blocked is released. An inner one of two nested objects finds all
    // three blocked, holds 7 and releases nothing; the outer one lets the waiting signals through.
    if ((heldBefore_ & 1u << i) == 0) sigaddset(&released, kEndingSignals[i]);
  }
  ::sigprocmask(SIG_UNBLOCK, &released, nullptr);
}

void LetWritesPastTheSizeLimitFail() {
  struct sigaction ignore {};
  // With SIGXFSZ ignored, the write itself returns -1 with EFBIG, which Write hands to its caller
  // like another error.
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void ExitNow(int status) {
  ::_exit(status);
}

}  // namespace common::sys
