#include "conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "byte_mapping.h"
#include "program.h"
#include "segments.h"
#include "stops.h"

namespace xlate {

namespace {

// Call sites of the in-place conversion beyond the plain file operations.
constexpr uint16_t kReplaceOffset = 0x0060;
constexpr uint16_t kSyncOffset = 0x0070;

[[noreturn]] void FailOutput(common::FileOp op, int systemError, std::string_view path) {
  common::FatalStop(common::DosErrorNumber(op, systemError, path),
                    common::SiteOf(kOutputSegment, op));
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a name stands for, with every symbolic link followed.
std::string ResolvedFile(std::string_view path) {
  const std::string name(path);
  char resolved[PATH_MAX];
  if (::realpath(name.c_str(), resolved) == nullptr)
    FailOutput(common::FileOp::kCreate, errno, name);
  return resolved;
}

// A temporary file beside the target, with the target's permission bits (and owner, where the
// system lets us); removed again if the conversion fails.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    struct stat info;
    if (::stat(target.c_str(), &info) != 0) FailOutput(common::FileOp::kCreate, errno, target);
    path_ = DirectoryOf(target) + "/.xlate-XXXXXX";
    const int fd = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      path_.clear();
      FailOutput(common::FileOp::kCreate, error, target);
    }
    common::SetInterruptCleanup(path_);
    [[maybe_unused]] const int ignored = ::fchown(fd, info.st_uid, info.st_gid);
    if (::fchmod(fd, info.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      Remove();
      FailOutput(common::FileOp::kCreate, error, target);
    }
    file_.Adopt(fd);
  }
  ~TemporaryFile() {
    if (path_.empty()) return;
    file_.Abandon();
    Remove();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  common::OutFile& File() { return file_; }

  // Writes everything out and puts the file in the target's place.
  void Replace(const std::string& target) {
    file_.Flush();
    if (::fsync(file_.Descriptor()) != 0) {
      common::FatalStop(common::DosErrorNumber(common::FileOp::kClose, errno, target),
                        {kOutputSegment, kSyncOffset});
    }
    file_.Close();
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      common::FatalStop(common::DosErrorNumber(common::FileOp::kCreate, errno, target),
                        {kOutputSegment, kReplaceOffset});
    }
    path_.clear();
    common::SetInterruptCleanup("");
  }

 private:
  void Remove() {
    ::unlink(path_.c_str());
    path_.clear();
    common::SetInterruptCleanup("");
  }

  std::string path_;
  common::OutFile file_{kOutputSegment};
};

void ConvertInPlace(common::InFile& input, std::string_view outputPath, const ForwardTable& table) {
  const std::string target = ResolvedFile(outputPath);
  // A file this user could not open for writing is refused as creating it would be.
  {
    common::OutFile probe(kOutputSegment);
    probe.OpenExisting(target);
    probe.Close();
  }
  TemporaryFile converted(target);
  ConvertStream(input, converted.File(), table);
  converted.Replace(target);
}

}  // namespace

void ConvertStream(common::InFile& input, common::OutFile& output, const ForwardTable& table) {
  const ByteMapping mapping(table);
  ConvertBuffer buffer;
  for (;;) {
    const size_t count = input.ReadBlock(reinterpret_cast<char*>(buffer.data()), buffer.size());
    if (count == 0) break;
    mapping.Apply(buffer.data(), count);
    output.WriteBlock({reinterpret_cast<const char*>(buffer.data()), count});
    // A short block is the last: the read already met the end of the file.
    if (count < buffer.size()) break;
  }
}

void ConvertFile(std::string_view inputPath, std::string_view outputPath,
                 const ForwardTable& table) {
  common::InFile input(kInputSegment);
  input.Open(inputPath);
  if (common::SameFile(inputPath, outputPath)) {
    ConvertInPlace(input, outputPath, table);
  } else {
    common::OutFile output(kOutputSegment);
    output.Create(outputPath);
    ConvertStream(input, output, table);
    output.Close();
  }
  input.Close();
}

}  // namespace xlate
