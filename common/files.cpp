#include "common/files.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/system_calls.h"

namespace common {

namespace {

bool IsDirectory(const std::string& path) {
  sys::FileInfo info;
  return sys::Stat(path.c_str(), &info) == 0 && info.kind == sys::FileKind::kDirectory;
}

// Where the last folder separator of a path stands; npos where it has none.
size_t LastSeparator(std::string_view path) {
  for (size_t at = path.size(); at > 0; --at) {
    if (sys::IsSeparator(path[at - 1])) return at - 1;
  }
  return std::string_view::npos;
}

// No such file, or a part of its path that is not a directory.
bool IsMissing(int systemError) {
  return systemError == ENOENT || systemError == ENOTDIR;
}

// For a missing name the folder is looked at too: opening data/x.txt gives 2 when data is a
// directory and 3 when data is not there.
int OpenErrorNumber(FileOp op, int systemError, std::string_view path) {
  switch (systemError) {
    case ENOENT:
      return IsDirectory(ParentDirectory(path)) ? 2 : 3;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EROFS:
      // On a read-only file system an open counts as refused access, while a create or a replace
      // reports 150.
      return op == FileOp::kOpen ? 5 : 150;
    case ENXIO:
    case ENODEV:
      return 152;
    default:
      return 5;
  }
}

int WriteErrorNumber(FileOp op, int systemError) {
  switch (systemError) {
    case ENOSPC:
#ifdef EDQUOT  // a C library for a system without disk quotas has no number for them
    case EDQUOT:
#endif
    case EFBIG:
      return kDiskFull;
    case EROFS:
      return op == FileOp::kWrite ? 150 : 160;
    case ENXIO:
    case ENODEV:
      return 152;
    default:
      return 160;
  }
}

// The error a create of a name would meet, found by looking only: the name's own write access
// where it exists, its folder's where it does not (the folder of the file a link to nothing
// would make); 0 where none is plain.
int CreateError(std::string_view name) {
  const std::string path(name);
  sys::FileInfo info;
  if (sys::Stat(path.c_str(), &info) == 0) {
    if (info.kind == sys::FileKind::kDirectory) return EISDIR;
    return sys::Access(path.c_str(), sys::kMayWrite) == 0 ? 0 : errno;
  }
  if (errno != ENOENT) return errno;
  const std::string folder = ParentDirectory(FollowLinks(name));
  if (sys::Stat(folder.c_str(), &info) != 0) return errno;
  if (info.kind != sys::FileKind::kDirectory) return ENOTDIR;
  return sys::Access(folder.c_str(), sys::kMayWrite | sys::kMayEnter) == 0 ? 0 : errno;
}

}  // namespace

int DosErrorNumber(FileOp op, int systemError, std::string_view path) {
  switch (op) {
    case FileOp::kOpen:
    case FileOp::kCreate:
    case FileOp::kReplace:
      return OpenErrorNumber(op, systemError, path);
    case FileOp::kRead:
      return systemError == ENXIO || systemError == ENODEV ? 152 : 161;
    case FileOp::kWrite:
    case FileOp::kClose:
    case FileOp::kSync:
      return WriteErrorNumber(op, systemError);
    case FileOp::kHold:
      return kOutOfMemory;
  }
  return 5;
}

std::string Explanation(std::string_view name, int systemError) {
  return std::string(name) + ": " + std::error_code(systemError, std::generic_category()).message();
}

// ---- InFile

InFile::~InFile() {
  Unmap();
  if (fd_ >= 0) sys::Close(fd_);
}

void InFile::Restart(std::string_view name) {
  path_.assign(name);
  SetWindow(buffer_, buffer_);
  regular_ = false;
}

int InFile::OpenFile(std::string_view path) {
  Restart(path);
  fd_ = sys::Open(path_.c_str(), sys::kReadOnly);
  if (fd_ < 0) return errno;
  return Examine();
}

int InFile::Examine() {
  sys::FileInfo info;
  if (sys::FileStatus(fd_, &info) != 0) return errno;
  regular_ = info.kind == sys::FileKind::kRegular;
  openedBytes_ = regular_ ? static_cast<size_t>(info.size) : 0;
  SetSizeHint(openedBytes_);
  return info.kind == sys::FileKind::kDirectory ? EISDIR : 0;
}

void InFile::Open(std::string_view path) {
  if (const int error = OpenFile(path); error != 0) Fail(FileOp::kOpen, error);
}

void InFile::OpenFileOrStandardInput(std::string_view name) {
  if (!NamesStandardStream(name)) return Open(name);
  Restart(name);
  fd_ = sys::kInputDescriptor;
  if (const int error = Examine(); error != 0) Fail(FileOp::kOpen, error);
}

void InFile::OpenWithFallback(std::string_view path, std::string_view fallback) {
  const int error = OpenFile(path);
  if (error == 0) return;
  // Only a missing file leads to the fallback; one that is there but cannot be opened stops with
  // its own error.
  if (IsMissing(error) && !fallback.empty()) {
    const int fallbackError = OpenFile(fallback);
    if (fallbackError == 0) return;
    if (!IsMissing(fallbackError)) Fail(FileOp::kOpen, fallbackError);
    path_.assign(path);  // the stop names the file where it was looked for first
  }
  Fail(FileOp::kOpen, error);
}

void InFile::Adopt(int fd, std::string_view name) {
  Restart(name);
  fd_ = fd;
}

// With 100 bytes buffered and 300 wanted, 100 are copied and the other 200 go from the device
// straight into the caller's memory. With 50 wanted the device is not asked at all, since
// ReadFromDevice does nothing for a count of 0.
size_t InFile::ReadBlock(char* into, size_t count) {
  const std::string_view buffered = Window().substr(0, count);
  std::memcpy(into, buffered.data(), buffered.size());
  Skip(buffered.size());
  return buffered.size() + ReadFromDevice(into + buffered.size(), count - buffered.size());
}

bool InFile::Refill() {
  // One read is enough: a terminal or a pipe hands over what it has, a line at a time, and
  // waiting for a full buffer would wait for the end of the input.
  const sys::Count got = sys::Read(fd_, buffer_, sizeof buffer_);
  if (got < 0) Fail(FileOp::kRead, errno);
  SetWindow(buffer_, buffer_ + got);
  return got != 0;
}

size_t InFile::ReadFromDevice(char* into, size_t count) {
  size_t total = 0;
  while (total < count) {
    const sys::Count got = sys::Read(fd_, into + total, count - total);
    if (got < 0) Fail(FileOp::kRead, errno);
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return total;
}

std::string_view InFile::Map() {
  if (!regular_) Fail(FileOp::kRead, ENODEV);
  if (openedBytes_ == 0) return {};
  const void* const start = sys::MapFile(fd_, openedBytes_);
  if (start == nullptr) Fail(FileOp::kRead, errno);
  mapped_ = {static_cast<const char*>(start), openedBytes_};
  return mapped_;
}

void InFile::Unmap() {
  if (mapped_.empty()) return;
  // Nothing is left to undo when the system keeps a mapping it was asked to drop.
  sys::Unmap(mapped_.data(), mapped_.size());
  mapped_ = {};
}

void InFile::Close() {
  Unmap();
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (sys::Close(fd) != 0) Fail(FileOp::kClose, errno);
}

void InFile::Fail(FileOp op, int systemError) {
  Unmap();
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  FatalStop(DosErrorNumber(op, systemError, path_), SiteOf(segment_, op),
            Explanation(path_, systemError), systemError);
}

// ---- OutFile

OutFile::~OutFile() {
  if (fd_ < 0) return;
  // A Stop that left a destructor would terminate the program, so it is caught and put aside here.
  try {
    Close();
  } catch (const Stop& failure) {
    NoteLateFailure(failure);
  }
}

void OutFile::Create(std::string_view path) {
  OpenForWriting(path, sys::kCreateMissing | sys::kEmptied);
}

void OutFile::CreateFileOrStandardOutput(std::string_view name) {
  if (!NamesStandardStream(name)) return Create(name);
  Adopt(sys::kOutputDescriptor, name);
  failed_ = false;
}

void OutFile::CheckCreatable(std::string_view name) const {
  if (NamesStandardStream(name)) return;
  if (const int error = CreateError(name); error != 0) FailToCreate(name, error);
}

void OutFile::OpenExisting(std::string_view path) {
  OpenForWriting(path, 0);
}

void OutFile::TurnToStandardError() {
  Flush();
  Adopt(sys::kErrorDescriptor, kStandardError);
  FlushEveryLine(true);
  keptOpen_ = true;
}

void OutFile::OpenForWriting(std::string_view path, unsigned flags) {
  name_.assign(path);
  fd_ = sys::Open(name_.c_str(), sys::kWriteOnly | flags);
  if (fd_ < 0) {
    const int error = errno;
    failed_ = true;
    FailToCreate(name_, error);
  }
  failed_ = false;
  positioned_ = true;
  streamEnd_ = 0;
}

void OutFile::FailToCreate(std::string_view name, int systemError) const {
  FatalStop(DosErrorNumber(FileOp::kCreate, systemError, name), SiteOf(segment_, FileOp::kCreate),
            Explanation(name, systemError), systemError);
}

bool OutFile::OpenForAppending(std::string_view path) {
  const std::string name(path);
  // Through a link or on a device the cut and the record would damage a file that is no log.
  const int fd = sys::Open(name.c_str(),
                           sys::kReadWrite | sys::kAppending | sys::kNoLinkAtEnd | sys::kNoWaiting);
  if (fd < 0) return false;
  fd_ = fd;
  name_ = name;
  failed_ = false;
  positioned_ = false;
  sys::FileInfo info;
  if (sys::FileStatus(fd_, &info) != 0) Fail(FileOp::kRead, errno);
  if (info.kind != sys::FileKind::kRegular) {
    // Opened for nothing and never written: a failure to close it tells nothing either.
    sys::Close(fd_);
    fd_ = -1;
    return false;
  }
  if (info.size == 0) return true;
  // An old end-of-text mark among the last 128 bytes: the text ends before the first one.
  char tail[128];
  const auto size = static_cast<sys::Offset>(info.size);
  const sys::Offset tailStart = size > 128 ? size - 128 : 0;
  const size_t wanted = static_cast<size_t>(size - tailStart);
  size_t got = 0;
  while (got < wanted) {
    const sys::Count part =
        sys::ReadAt(fd_, tail + got, wanted - got, tailStart + static_cast<sys::Offset>(got));
    if (part < 0) Fail(FileOp::kRead, errno);
    if (part == 0) break;
    got += static_cast<size_t>(part);
  }
  const void* mark = std::memchr(tail, 0x1A, got);
  if (mark != nullptr) {
    const sys::Offset cut = tailStart + (static_cast<const char*>(mark) - tail);
    if (sys::Truncate(fd_, cut) != 0) Fail(FileOp::kWrite, errno);
  }
  return true;
}

void OutFile::WriteBlock(std::string_view bytes) {
  // The buffered bytes were written earlier, so they must reach the file before this block.
  Flush();
  Deliver(bytes);
}

void OutFile::Deliver(std::string_view bytes) {
  if (failed_) return;
  while (!bytes.empty()) {
    const sys::Count put = sys::Write(fd_, bytes.data(), bytes.size());
    if (put < 0) Fail(FileOp::kWrite, errno);
    if (put == 0) Fail(FileOp::kWrite, ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(put));
    streamEnd_ += static_cast<uint64_t>(put);
  }
}

PlacedBytes* OutFile::Placed() {
  if (fd_ < 0 || failed_ || !positioned_) return nullptr;
  Flush();
  sys::FileInfo info;
  if (sys::FileStatus(fd_, &info) != 0 || info.kind != sys::FileKind::kRegular) return nullptr;
  return this;
}

void OutFile::WriteAt(std::string_view bytes, uint64_t offset, size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const sys::Count put = sys::WriteAt(fd_, bytes.data() + written, bytes.size() - written,
                                        static_cast<sys::Offset>(offset + written));
    if (put < 0) Stopped(FileOp::kWrite, errno);
    if (put == 0) Stopped(FileOp::kWrite, ENOSPC);
    written += static_cast<size_t>(put);
  }
}

void OutFile::EndAt(uint64_t end) {
  const auto at = static_cast<sys::Offset>(end);
  if (sys::Truncate(fd_, at) != 0 || sys::Seek(fd_, at) != at) Fail(FileOp::kWrite, errno);
  streamEnd_ = end;
}

void OutFile::Close() {
  if (fd_ < 0) return;
  if (!failed_) Flush();
  const int fd = fd_;
  fd_ = -1;
  if (keptOpen_) return;
  if (sys::Close(fd) != 0 && !failed_) Fail(FileOp::kClose, errno);
}

void OutFile::Abandon() {
  Discard();
  // Makes Close skip its flush and pass over a failure of the close itself.
  failed_ = true;
  Close();
}

void OutFile::Fail(FileOp op, int systemError) {
  failed_ = true;
  Discard();
  Stopped(op, systemError);
}

void OutFile::Stopped(FileOp op, int systemError) const {
  FatalStop(DosErrorNumber(op, systemError, {}), SiteOf(segment_, op),
            Explanation(name_, systemError), systemError);
}

// ---- standard streams

namespace {

// The device and inode of what a descriptor is open on, where that keeps what is written to it
// (no terminal, no /dev/null); false where it cannot be examined.
bool FileUnder(int fd, sys::FileInfo& info) {
  return sys::FileStatus(fd, &info) == 0 && info.kind != sys::FileKind::kCharacterDevice;
}

}  // namespace

bool StreamIsFile(int fd, std::string_view name) {
  sys::FileInfo stream, named;
  return FileUnder(fd, stream) && sys::Stat(std::string(name).c_str(), &named) == 0 &&
         stream.IsSameFileAs(named);
}

bool StreamsAreOneFile(int fd, int other) {
  sys::FileInfo first, second;
  return FileUnder(fd, first) && FileUnder(other, second) && first.IsSameFileAs(second);
}

// ---- names

std::string NormalizePath(std::string_view path) {
  std::string joined;
  if (sys::RootLength(path) == 0) {
    char cwd[4096];
    if (sys::CurrentDirectory(cwd, sizeof cwd) != nullptr) joined = cwd;
    joined += '/';
  }
  joined.append(path);

  // What stands before the root's separator, a drive's "C:" where there are drives, is kept.
  const size_t root = sys::RootLength(joined);
  std::string result = joined.substr(0, root > 0 ? root - 1 : 0);
  const size_t kept = result.size();
  size_t start = root;
  while (start <= joined.size()) {
    size_t end = start;
    while (end < joined.size() && !sys::IsSeparator(joined[end])) ++end;
    const std::string_view part(joined.data() + start, end - start);
    if (part == "..") {
      const size_t slash = result.rfind('/');
      result.erase(slash == std::string::npos || slash < kept ? kept : slash);
    } else if (!part.empty() && part != ".") {
      result += '/';
      result.append(part);
    }
    start = end + 1;
  }
  return result.size() == kept ? result + "/" : result;
}

std::string ParentDirectory(std::string_view path) {
  const size_t slash = LastSeparator(path);
  if (slash == std::string_view::npos) return ".";
  const size_t root = sys::RootLength(path);
  if (slash < root) return std::string(path.substr(0, root));
  return std::string(path.substr(0, slash));
}

std::string_view LastComponent(std::string_view path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FollowLinks(std::string_view path) {
  // As many links as the system itself follows before it gives up on a loop.
  constexpr int kMostLinks = 40;
  std::string followed(path);
  char target[4096];
  for (int links = 0; links < kMostLinks; ++links) {
    const sys::Count length = sys::ReadLink(followed.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) break;
    const std::string_view next(target, static_cast<size_t>(length));
    const size_t slash = LastSeparator(followed);
    if (sys::RootLength(next) > 0 || slash == std::string::npos) {
      followed.assign(next);
    } else {
      followed.erase(slash + 1).append(next);
    }
  }
  return followed;
}

namespace {

// Where a name puts its file: the folder, as the system finds it, and the name in that folder.
struct Place {
  uint64_t device;
  uint64_t folder;
  std::string name;
  bool operator==(const Place&) const = default;
};

// The place of a path whose last component is no link; none when its folder cannot be examined
// or the path ends in a folder's own name ("", "." or "..").
std::optional<Place> PlaceOf(const std::string& path) {
  const size_t slash = LastSeparator(path);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  sys::FileInfo folder;
  // The system resolves the folder's links, its ".." after them and the working folder itself.
  if (sys::Stat(ParentDirectory(path).c_str(), &folder) != 0 ||
      folder.kind != sys::FileKind::kDirectory) {
    return std::nullopt;
  }
  return Place{folder.device, folder.index, std::move(name)};
}

}  // namespace

bool SameFile(std::string_view a, std::string_view b) {
  sys::FileInfo infoA, infoB;
  const std::string nameA(a), nameB(b);
  if (sys::Stat(nameA.c_str(), &infoA) == 0 && sys::Stat(nameB.c_str(), &infoB) == 0) {
    return infoA.IsSameFileAs(infoB);
  }
  const std::string followedA = FollowLinks(a), followedB = FollowLinks(b);
  const std::optional<Place> placeA = PlaceOf(followedA), placeB = PlaceOf(followedB);
  if (placeA && placeB) return *placeA == *placeB;
  return NormalizePath(followedA) == NormalizePath(followedB);
}

}  // namespace common
