#include "file_replacement.h"

#include <limits.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "stops.h"
#include "system_calls.h"

namespace common {

namespace {

// The temporary file that Ctrl-C removes; it changes only while Ctrl-C is held back.
std::atomic<const char*> leftover{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");

void RemoveLeftoverAndEnd(int) {
  const char* const path = leftover.load();
  if (path != nullptr) sys::Unlink(path);
  sys::ExitNow(kInterruptStatus);
}

// Ctrl-C waits while one of these lives, so that a temporary file never exists without the
// handler that removes it, nor the handler without its file.
class InterruptHeldBack {
 public:
  InterruptHeldBack() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sys::SetSignalMask(SIG_BLOCK, &interrupt, &saved_);
  }
  ~InterruptHeldBack() { sys::SetSignalMask(SIG_SETMASK, &saved_, nullptr); }
  InterruptHeldBack(const InterruptHeldBack&) = delete;
  InterruptHeldBack& operator=(const InterruptHeldBack&) = delete;

 private:
  sigset_t saved_;
};

[[noreturn]] void FailCreate(uint16_t segment, int systemError, const std::string& path) {
  FatalStop(DosErrorNumber(FileOp::kCreate, systemError, path), SiteOf(segment, FileOp::kCreate),
            Explanation(path, systemError));
}

std::string ResolvedFile(uint16_t segment, std::string_view path) {
  const std::string name(path);
  char resolved[PATH_MAX];
  if (sys::ResolvePath(name.c_str(), resolved) == nullptr) FailCreate(segment, errno, name);
  return resolved;
}

}  // namespace

FileReplacement::FileReplacement(uint16_t segment, std::string_view path,
                                 std::string_view temporaryPrefix)
    : segment_(segment), name_(path), target_(ResolvedFile(segment, path)), file_(segment) {
  {
    // Refused as creating it would be: a file this user could not open for writing.
    OutFile probe(segment_);
    probe.OpenExisting(name_);
    probe.Close();
  }
  struct stat info;
  if (sys::Stat(target_.c_str(), &info) != 0) Fail(FileOp::kCreate, errno);
  CreateTemporaryFile(temporaryPrefix);
  // Only the superuser may give a file to another owner; where that is refused, the new file
  // stays this user's.
  [[maybe_unused]] const int ignored =
      sys::ChangeOwner(file_.Descriptor(), info.st_uid, info.st_gid);
  if (sys::ChangeMode(file_.Descriptor(), info.st_mode & 07777) != 0) {
    const int error = errno;
    Discard();
    Fail(FileOp::kCreate, error);
  }
}

FileReplacement::~FileReplacement() {
  if (!temporary_.empty()) Discard();
}

void FileReplacement::Commit() {
  file_.Flush();
  if (sys::Sync(file_.Descriptor()) != 0) Fail(FileOp::kSync, errno);
  file_.Close();
  const InterruptHeldBack held;
  if (sys::Rename(temporary_.c_str(), target_.c_str()) != 0) Fail(FileOp::kReplace, errno);
  DisarmInterruptCleanup();
  temporary_.clear();
}

void FileReplacement::CreateTemporaryFile(std::string_view prefix) {
  std::string path = ParentDirectory(target_);
  if (path.back() != '/') path += '/';
  path.append(prefix).append("XXXXXX");
  const InterruptHeldBack held;
  const int fd = sys::MakeTemporaryFile(path.data());
  if (fd < 0) Fail(FileOp::kCreate, errno);
  file_.Adopt(fd, name_);
  temporary_ = std::move(path);
  ArmInterruptCleanup();
}

void FileReplacement::ArmInterruptCleanup() {
  leftover.store(temporary_.c_str());
  struct sigaction action {};
  action.sa_handler = RemoveLeftoverAndEnd;
  sigemptyset(&action.sa_mask);
  sys::SetSignalAction(SIGINT, &action, &programInterrupt_);
}

void FileReplacement::DisarmInterruptCleanup() {
  sys::SetSignalAction(SIGINT, &programInterrupt_, nullptr);
  leftover.store(nullptr);
}

void FileReplacement::Discard() {
  file_.Abandon();
  const InterruptHeldBack held;
  sys::Unlink(temporary_.c_str());
  DisarmInterruptCleanup();
  temporary_.clear();
}

void FileReplacement::Fail(FileOp op, int systemError) const {
  FatalStop(DosErrorNumber(op, systemError, target_), SiteOf(segment_, op),
            Explanation(name_, systemError));
}

}  // namespace common
