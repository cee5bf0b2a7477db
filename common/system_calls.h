// The operating-system calls of both programs, in one place, so that a test can make one of
// them fail on purpose.
//
// Test hook: when the environment variable CPTOOLS_FAULT holds "<call>:<n>:<errno>" at the
// start of the program, the n-th call of that kind fails with that errno (a number) and without
// any effect (a close gives the descriptor back, as a failed close does); "<call>:<n>+:<errno>"
// makes every later call of that kind fail too; "write:<n>[+]:short" makes those writes take
// only half of their bytes, without an error, as a full disk or a signal can. The kinds are open
// (MakeTemporaryFileAt included), read (ReadAt included), write (WriteAt, Truncate and Seek
// included), close, stat (FileStatus, LinkStatus and Access included), chmod, sync, rename
// (RenameAt), thread (StartThread) and map (MapFile). Each failure so made is told on standard
// error as "fault: <call> <n> <fd or path>", a thread's as "new". Without the variable each call
// costs one test of a flag that never changes; the hook is the same on every system. The rest are
// not kinds of the hook: the failures of ChangeOwner and of the extended attributes' calls are
// passed over by design, a failed ReadLink leaves a name as it stands (no link to follow), UnlinkAt
// is only called where a failure is already being handled, Unmap where the mapping is done with
// (its failure leaves nothing to undo), and the others ask about the process (its directory, its
// program, its console, its file creation mask, the machine's processors and memory, the time), set
// up its ending requests or advise the system on the use of memory.
//
// The interface speaks the programs' terms, not a system's: descriptors are small numbers (0, 1
// and 2 the standard streams), names are UTF-8, "/" separates folders everywhere, failures are
// told by errno's numbers, and a file's status is a FileInfo. system_calls_posix.cpp and
// system_calls_windows.cpp each give the whole of it; the build takes the one of its system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace common::sys {

// A count of bytes moved, or -1 on failure.
using Count = std::ptrdiff_t;
// A place in a file, in bytes from its start.
using Offset = std::int64_t;

// The descriptors of the standard streams, open when the program starts.
inline constexpr int kInputDescriptor = 0;
inline constexpr int kOutputDescriptor = 1;
inline constexpr int kErrorDescriptor = 2;

// How Open opens a file: one of the first three, with any of the others.
using OpenFlags = unsigned;
inline constexpr OpenFlags kReadOnly = 0;
inline constexpr OpenFlags kWriteOnly = 1;
inline constexpr OpenFlags kReadWrite = 2;
inline constexpr OpenFlags kCreateMissing = 4;  // made, with the creation mask's bits, when absent
inline constexpr OpenFlags kEmptied = 8;        // what it holds is dropped
inline constexpr OpenFlags kAppending = 16;     // every write goes to its end
inline constexpr OpenFlags kNoLinkAtEnd = 32;   // a symbolic link as the last component fails
inline constexpr OpenFlags kNoWaiting = 64;     // a FIFO without a writer does not hold the open
inline constexpr OpenFlags kFolder = 128;       // a folder, for the calls that name files in it

enum class FileKind { kRegular, kDirectory, kCharacterDevice, kSymbolicLink, kOther };

// What the system tells of a file.
struct FileInfo {
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;    // in bytes, for a regular file
  std::uint64_t device = 0;  // the device or volume that holds it
  std::uint64_t index = 0;   // its number there: a device and an index name one file
  // The permission bits in POSIX's sense (07777), owner, group and others; where a system has
  // none of these, read and write for all, or read only for a read-only file.
  std::uint32_t permissions = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;

  bool IsSameFileAs(const FileInfo& other) const {
    return device == other.device && index == other.index;
  }
};

// What Access asks for, combined with |.
using AccessWanted = unsigned;
inline constexpr AccessWanted kMayWrite = 1;
inline constexpr AccessWanted kMayEnter = 2;  // a folder's files may be reached

int Open(const char* path, OpenFlags flags);
Count Read(int fd, void* into, size_t count);
Count Write(int fd, const void* from, size_t count);
int Close(int fd);
// Reads at a given offset without moving the file position.
Count ReadAt(int fd, void* into, size_t count, Offset offset);
// Writes at a given offset without moving the file position; several threads may write one file
// so at once.
Count WriteAt(int fd, const void* from, size_t count, Offset offset);
int Truncate(int fd, Offset length);
// Moves the file position to offset from the start; the new position, or -1.
Offset Seek(int fd, Offset offset);

// Creates and opens (read and write, for this user only) a new file in the folder open as
// directory, named after name, whose last six characters "XXXXXX" are replaced by the name's
// unique part.
int MakeTemporaryFileAt(int directory, char* name);
int ChangeMode(int fd, std::uint32_t permissions);
// Gives the file the owner and the group of another.
int ChangeOwner(int fd, const FileInfo& like);
// Writes what the system holds of the file out to the device.
int Sync(int fd);
// Puts the file from in the place of to, both named in the folder open as directory, in one step;
// a file that stands at to keeps nothing of its own but its attributes where the system keeps them.
int RenameAt(int directory, const char* from, const char* to);
// Removes a name from the folder open as directory. Safe in an ending action.
int UnlinkAt(int directory, const char* name);

// The extended attributes of an open file: their names, each ended by a zero byte, one's value,
// and the setting of one. With a size of 0 the first two give the size they need.
Count ListAttributes(int fd, char* names, size_t size);
Count GetAttribute(int fd, const char* name, void* value, size_t size);
int SetAttribute(int fd, const char* name, const void* value, size_t size);

// Maps the first `bytes` (not 0) of an open file read-only, shared with every process that maps
// the file, so that they all read the same pages of the system's cache; the file's pages are
// read in before the call returns, and large pages asked for where the system keeps the file in
// them. nullptr on failure, with errno set.
const void* MapFile(int fd, size_t bytes);
int Unmap(const void* start, size_t bytes);

// The status of the file a name stands for (symbolic links followed), and of an open file.
int Stat(const char* path, FileInfo* info);
int FileStatus(int fd, FileInfo* info);
// The status of the name itself: a symbolic link is not followed.
int LinkStatus(const char* path, FileInfo* info);
// Whether this process may use the file a name stands for as asked, by its effective user and
// group; 0, or -1 with errno as an open would meet it (EACCES, EROFS...).
int Access(const char* path, AccessWanted wanted);
// The working directory into a buffer of size bytes; nullptr on failure.
char* CurrentDirectory(char* into, size_t size);
// What a symbolic link holds, not ended by a zero byte; -1 on failure.
Count ReadLink(const char* path, char* into, size_t size);
// The length of what stands for the root at the start of a path: 1 for "/", and on Windows 3
// for a drive's "C:/" or "C:\"; 0 for a path from the working folder.
size_t RootLength(std::string_view path);
// Whether a byte separates folders in a path: "/", and on Windows "\" as well.
bool IsSeparator(char byte);
// Whether the system names files on drives by their letters, as DOS did ("E:\\S\\FILE.TXT").
bool HasDriveLetters();
// The words of the command line in UTF-8, word 0 the program as it was started: main's own
// where the system gives them so, the system's wide words turned into UTF-8 on Windows.
std::vector<std::string> CommandLineWords(int argc, char** argv);
// The full path of this program's executable as the system reports it; empty where it does not.
std::string ExecutablePath();
bool IsTerminal(int fd);
// The permission bits that the process takes from a file it creates (its umask).
std::uint32_t FileCreationMask();
// The processors this program may use, at least 1.
int UsableProcessors();
// The bytes of memory the machine has; 0 when the system does not tell.
size_t PhysicalMemory();
// Lets the process hold `files` files open at once besides a few of its own, as far as the
// system allows it to raise its own limit; where there is no such limit, nothing to do. A
// limit it cannot raise is left as it is: the open past it fails with the system's reason.
void AllowOpenFiles(size_t files);
// Asks for large pages for memory not yet touched, so that a large table scattered reads cost
// fewer page faults and misses of the address cache; advice only, whose failure changes nothing.
void AdviseLargePages(void* start, size_t bytes);
// The system's date and time now, in the local time zone; false on failure.
bool LocalTime(std::tm* into);

// Starts `thread` running `body`; false, with errno set, when the system cannot start one (too
// many threads, or no memory for its stack).
bool StartThread(std::thread& thread, std::function<void()> body);

// What the program does when it is asked to end at once: Ctrl-C (status 255), SIGTERM and SIGHUP
// (128 + the signal's number), and on Windows Ctrl-Break as SIGTERM and the console closed, the
// user logging off or the machine shutting down as SIGHUP. It is given the status and may only
// remove a file (UnlinkAt) and end the process (ExitNow).
using EndingAction = void (*)(int status);
// The action for every such request from now on.
void SetEndingAction(EndingAction action);
// The action for them until RestoreEndingAction, which gives back what was in force before, as
// it was set (by SetEndingAction or in another way). One diversion at a time.
void DivertEndingRequests(EndingAction action);
void RestoreEndingAction();
// The requests wait while one of these lives: they are taken at its end.
class EndingRequestsHeldBack {
 public:
  EndingRequestsHeldBack();
  ~EndingRequestsHeldBack();
  EndingRequestsHeldBack(const EndingRequestsHeldBack&) = delete;
  EndingRequestsHeldBack& operator=(const EndingRequestsHeldBack&) = delete;

 private:
  unsigned heldBefore_;  // which of them were held back already
};
// A write past the file-size limit fails (EFBIG) instead of ending the program.
void LetWritesPastTheSizeLimitFail();
// Ends the process at once, with no clean-up; safe in an ending action.
[[noreturn]] void ExitNow(int status);

}  // namespace common::sys
