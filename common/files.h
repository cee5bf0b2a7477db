// Files of bytes. Every failed operation is the fatal stop with the DOS error number of the
// system's error; each file carries the code segment that its stops print.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/byte_stream.h"
#include "common/stops.h"

namespace common {

// The operations of the file layer; each value is also the offset of its code location.
enum class FileOp : uint16_t {
  kOpen = 0x0010,
  kCreate = 0x0020,
  kRead = 0x0030,
  kWrite = 0x0040,
  kClose = 0x0050,
  kReplace = 0x0060,  // a new file takes an old one's place: mapped as a create
  kSync = 0x0070,     // what was written goes out to the device: mapped as a close
  kHold = 0x0080,     // what was read is held in memory
};

// DOS error numbers the fatal stop reports.
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;

// The DOS error number for a system error (errno) met by an operation on a path.
int DosErrorNumber(FileOp op, int systemError, std::string_view path);

inline CodeSite SiteOf(uint16_t segment, FileOp op) {
  return {segment, static_cast<uint16_t>(op)};
}

// Does a step that fills a table; when the memory the program may use cannot hold it, that is
// the fatal stop 203 at the table's segment, with what could not be held as its explanation.
template <typename Step>
void Holding(uint16_t segment, std::string explanation, Step step) {
  // Made before the step, so that telling of a full memory needs none.
  const auto stop = [&] {
    FatalStop(kOutOfMemory, SiteOf(segment, FileOp::kHold), std::move(explanation));
  };
  try {
    step();
  } catch (const std::bad_alloc&) {
    stop();
  } catch (const std::length_error&) {
    stop();
  }
}

// What a fatal stop tells on standard error about a file: its name as the user gave it or the
// program names it, and the system's own text for the error.
std::string Explanation(std::string_view name, int systemError);
// The names of the console's streams in such explanations.
inline constexpr std::string_view kStandardInput = "standard input";
inline constexpr std::string_view kStandardOutput = "standard output";
inline constexpr std::string_view kStandardError = "standard error";

// The name that stands for standard input where the user names a file to read, and for standard
// output where they name one to write; a file of that name is given as "./-".
inline constexpr std::string_view kStandardStreamName = "-";
inline bool NamesStandardStream(std::string_view name) {
  return name == kStandardStreamName;
}
// True when the file open as descriptor fd is the file a name stands for, or the file open as
// another descriptor: the same device and inode. A descriptor open on a character device (a
// terminal, /dev/null) is one file with nothing, as what is written to it cannot destroy what is
// read from it; neither is a name that cannot be examined (a file not made yet).
bool StreamIsFile(int fd, std::string_view name);
bool StreamsAreOneFile(int fd, int other);

// A file read from start to end, a byte or a block at a time.
class InFile final : public ByteSource {
 public:
  explicit InFile(uint16_t segment) : segment_(segment) {}
  ~InFile();

  // Opens for reading only; a directory is refused like a file without access.
  void Open(std::string_view path);
  // The same, but for the name "-" reads standard input, refused as a directory is.
  void OpenFileOrStandardInput(std::string_view name);
  // The same, but when there is no file at path and fallback is not empty, opens fallback
  // instead; when neither is there, the stop is the one of path's own open.
  void OpenWithFallback(std::string_view path, std::string_view fallback);
  // Reads from a descriptor that is already open (the console's standard input), known by name.
  void Adopt(int fd, std::string_view name);
  // The name it was opened or adopted by.
  std::string_view Name() const { return path_; }
  // Whether it was opened as a regular file: not a device, a FIFO or a terminal (nor a descriptor
  // adopted as it is).
  bool IsRegularFile() const { return regular_; }
  // Up to count bytes; fewer only at the end of the file.
  size_t ReadBlock(char* into, size_t count);
  // Once opened, in place of reading: every byte the file held when it was opened, mapped
  // read-only and shared with every process that maps it, kept until the file is closed. A file
  // that cannot be mapped (a device, a FIFO) is the fatal stop at the read location.
  std::string_view Map();
  void Close();

 private:
  bool Refill() override;
  size_t ReadFromDevice(char* into, size_t count);
  void Unmap();
  // Forgets what was read, to read from the start of what name stands for.
  void Restart(std::string_view name);
  // Opens, or gives the open's error; a directory is refused with EISDIR.
  int OpenFile(std::string_view path);
  // Learns what the open descriptor reads (its kind and size), or gives the error.
  int Examine();
  [[noreturn]] void Fail(FileOp op, int systemError);

  uint16_t segment_;
  int fd_ = -1;
  bool regular_ = false;
  size_t openedBytes_ = 0;  // a regular file's size when it was opened
  std::string path_;
  std::string_view mapped_;
  char buffer_[1 << 16];
};

// A file written from start to end. Closing flushes; a failure that only the flush or the close
// reveals is the fatal stop as well.
class OutFile final : public ByteSink, public PlacedBytes {
 public:
  explicit OutFile(uint16_t segment) : ByteSink(buffer_, sizeof buffer_), segment_(segment) {}
  // A file still open here (the program is stopping) is flushed and closed; a failure is kept
  // for RunProgram to report.
  ~OutFile();

  // Makes a new empty file, or empties an existing one.
  void Create(std::string_view path);
  // The same, but for the name "-" writes standard output.
  void CreateFileOrStandardOutput(std::string_view name);
  // Stops as Create(name) would, where it is plain that it would fail, without creating,
  // emptying or opening anything: a folder that is missing or no folder, a directory named, a
  // file or a folder this user may not write, a read-only file system. Standard output ("-")
  // always passes.
  void CheckCreatable(std::string_view name) const;
  // Opens an existing file for writing, at its start, without emptying it.
  void OpenExisting(std::string_view path);
  // Opens an existing regular file for appending: the writing starts at its end or, when a 0x1A
  // byte stands among its last 128 bytes, at the first such byte, where the file is cut. Returns
  // false, with nothing open and nothing reported, when the open itself fails (the file is
  // never created) or the name is no regular file: a symbolic link, a FIFO (not waited for), a
  // device or a directory. A failure after the open is the fatal stop.
  bool OpenForAppending(std::string_view path);
  // Writes to a descriptor that is already open (the console), known by name.
  void Adopt(int fd, std::string_view name) {
    fd_ = fd;
    name_.assign(name);
    positioned_ = false;
  }
  int Descriptor() const { return fd_; }
  // Writes standard error from now on (the console, when an output takes standard output), each
  // line as it ends, so that its lines keep their order with the explanations written there; a
  // close flushes it and leaves it open for the explanation that follows a stop.
  void TurnToStandardError();
  // Writes the bytes straight to the device, after what is buffered.
  void WriteBlock(std::string_view bytes);
  // Flushes after every line end; for a console that a person watches.
  void FlushEveryLine(bool on) { SetLineFlush(on); }
  void Close();
  // Closes without flushing, after the contents were given up.
  void Abandon();

  // Takes bytes at offsets where it was created or opened by name on a regular file; a file
  // whose kind cannot be learnt is written in order.
  PlacedBytes* Placed() override;
  uint64_t StreamEnd() const override { return streamEnd_; }
  // From any thread; touches nothing the stream uses, also when it stops.
  void WriteAt(std::string_view bytes, uint64_t offset, size_t& written) override;
  void EndAt(uint64_t end) override;
  uint64_t FailureMetAt(uint64_t failedAt) const override {
    return (failedAt / sizeof buffer_ + 1) * sizeof buffer_;
  }

 private:
  void Deliver(std::string_view bytes) override;
  // flags: the system-call seam's open flags besides writing.
  void OpenForWriting(std::string_view path, unsigned flags);
  [[noreturn]] void FailToCreate(std::string_view name, int systemError) const;
  [[noreturn]] void Fail(FileOp op, int systemError);
  [[noreturn]] void Stopped(FileOp op, int systemError) const;

  uint16_t segment_;
  int fd_ = -1;
  bool failed_ = false;
  // Opened by name, so that the stream's offset is known: what it has written.
  bool positioned_ = false;
  uint64_t streamEnd_ = 0;
  bool keptOpen_ = false;  // the descriptor outlives the file: standard error
  std::string name_;
  char buffer_[1 << 16];
};

// True when two names denote one file: the same device and inode where both exist, otherwise
// the same name in the same folder once the links at each name's last component are followed
// (FollowLinks), so a link to a file not made yet is that file. The folder is the one the system
// finds, by device and inode: its path's links, a ".." after a link and a working folder reached
// through a link count as the system takes them. Where a folder cannot be examined, the absolute
// paths are compared with "." and ".." resolved by name.
bool SameFile(std::string_view a, std::string_view b);
// The path a name leads to once the symbolic links at its last component are followed as far as
// they go: a link to a name that does not exist yet gives that name. A relative link is read from
// the folder of the link; nothing else of the path is changed.
std::string FollowLinks(std::string_view path);
// The absolute form of a path with ".", ".." and repeated "/" resolved by name.
std::string NormalizePath(std::string_view path);
// The directory a path names its file in: what stands before the last "/", "/" for a file right
// under the root, "." for a bare name.
std::string ParentDirectory(std::string_view path);
// The file's name in its folder: what stands after the last folder separator, the whole path
// where it has none.
std::string_view LastComponent(std::string_view path);

}  // namespace common
