#include "common/file_replacement.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/system_calls.h"

namespace common {

namespace {

// The temporary file that an ending signal removes, by its folder and its name there; they
// change only while the ending signals are held back.
std::atomic<int> leftoverFolder{-1};
std::atomic<const char*> leftoverName{nullptr};
static_assert(std::atomic<int>::is_always_lock_free &&
                  std::atomic<const char*>::is_always_lock_free,
              "read in a signal handler");

void RemoveLeftoverAndEnd(int status) {
  const char* const name = leftoverName.load();
  if (name != nullptr) sys::UnlinkAt(leftoverFolder.load(), name);
  sys::ExitNow(status);
}

// A file's extended attributes, each name with its value.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// What of them can be read; the rest is passed over, as a copy keeps what it can.
Attributes ReadAttributes(int fd) {
  Attributes attributes;
  const sys::Count wanted = sys::ListAttributes(fd, nullptr, 0);
  if (wanted <= 0) return attributes;
  std::string names(static_cast<size_t>(wanted), '\0');
  const sys::Count listed = sys::ListAttributes(fd, names.data(), names.size());
  if (listed <= 0) return attributes;
  names.resize(static_cast<size_t>(listed));
  for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* const name = names.c_str() + at;
    const sys::Count size = sys::GetAttribute(fd, name, nullptr, 0);
    if (size < 0) continue;
    std::string value(static_cast<size_t>(size), '\0');
    const sys::Count got = sys::GetAttribute(fd, name, value.data(), value.size());
    if (got < 0) continue;
    value.resize(static_cast<size_t>(got));
    attributes.emplace_back(name, std::move(value));
  }
  return attributes;
}

void WriteAttributes(int fd, const Attributes& attributes) {
  for (const auto& [name, value] : attributes) {
    [[maybe_unused]] const int ignored =
        sys::SetAttribute(fd, name.c_str(), value.data(), value.size());
  }
}

}  // namespace

FileReplacement::FileReplacement(uint16_t segment, std::string_view path,
                                 std::string_view temporaryPrefix, Missing missing)
    : segment_(segment), name_(path), target_(FollowLinks(path)), file_(segment) {
  sys::FileInfo old;
  // Whether there is a file to replace is asked first only where one may be made instead.
  if (missing == Missing::kMade && sys::Stat(name_.c_str(), &old) != 0) {
    if (errno != ENOENT) Fail(FileOp::kCreate, errno);
    OpenFolder();
    CreateTemporaryFile(temporaryPrefix);
    if (sys::ChangeMode(file_.Descriptor(), 0666 & ~sys::FileCreationMask()) != 0) {
      GiveUp(FileOp::kCreate, errno);
    }
    return;
  }
  Attributes attributes;
  {
    // Refused as creating it would be: a file this user could not open for writing.
    OutFile probe(segment_);
    probe.OpenExisting(name_);
    if (sys::FileStatus(probe.Descriptor(), &old) != 0) Fail(FileOp::kCreate, errno);
    attributes = ReadAttributes(probe.Descriptor());
    probe.Close();
  }
  OpenFolder();
  CreateTemporaryFile(temporaryPrefix);
  // Only the superuser may give a file to another owner; where that is refused, the new file
  // stays this user's.
  [[maybe_unused]] const int ignored = sys::ChangeOwner(file_.Descriptor(), old);
  if (sys::ChangeMode(file_.Descriptor(), old.permissions) != 0) GiveUp(FileOp::kCreate, errno);
  WriteAttributes(file_.Descriptor(), attributes);
}

FileReplacement::~FileReplacement() {
  if (!temporary_.empty()) Discard();
  // The run is stopping already: a failure to let the folder go tells nothing more.
  if (folder_ >= 0) sys::Close(folder_);
}

void FileReplacement::Commit() {
  file_.Flush();
  if (sys::Sync(file_.Descriptor()) != 0) Fail(FileOp::kSync, errno);
  file_.Close();
  {
    // A temporary file never exists without the action that removes it, nor the action without it.
    const sys::EndingRequestsHeldBack held;
    if (sys::RenameAt(folder_, temporary_.c_str(), std::string(LastComponent(target_)).c_str()) !=
        0) {
      Fail(FileOp::kReplace, errno);
    }
    DisarmSignalCleanup();
    temporary_.clear();
  }
  CloseFolder();
}

void FileReplacement::OpenFolder() {
  folder_ = sys::Open(ParentDirectory(target_).c_str(), sys::kReadOnly | sys::kFolder);
  if (folder_ < 0) Fail(FileOp::kCreate, errno);
}

void FileReplacement::CreateTemporaryFile(std::string_view prefix) {
  std::string name(prefix);
  name.append("XXXXXX");
  // A temporary file never exists without the action that removes it, nor the action without it.
  const sys::EndingRequestsHeldBack held;
  const int fd = sys::MakeTemporaryFileAt(folder_, name.data());
  if (fd < 0) GiveUp(FileOp::kCreate, errno);
  file_.Adopt(fd, name_);
  temporary_ = std::move(name);
  ArmSignalCleanup();
}

void FileReplacement::ArmSignalCleanup() {
  leftoverFolder.store(folder_);
  leftoverName.store(temporary_.c_str());
  sys::DivertEndingRequests(RemoveLeftoverAndEnd);
}

void FileReplacement::DisarmSignalCleanup() {
  sys::RestoreEndingAction();
  leftoverName.store(nullptr);
}

void FileReplacement::Discard() {
  file_.Abandon();
  // A temporary file never exists without the action that removes it, nor the action without it.
  const sys::EndingRequestsHeldBack held;
  sys::UnlinkAt(folder_, temporary_.c_str());
  DisarmSignalCleanup();
  temporary_.clear();
}

void FileReplacement::CloseFolder() {
  if (sys::Close(std::exchange(folder_, -1)) != 0) Fail(FileOp::kClose, errno);
}

void FileReplacement::GiveUp(FileOp op, int systemError) {
  if (!temporary_.empty()) Discard();
  if (folder_ >= 0) sys::Close(std::exchange(folder_, -1));
  Fail(op, systemError);
}

void FileReplacement::Fail(FileOp op, int systemError) const {
  FatalStop(DosErrorNumber(op, systemError, target_), SiteOf(segment_, op),
            Explanation(name_, systemError), systemError);
}

}  // namespace common
