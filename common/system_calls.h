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
// costs one test of a flag that never changes. The rest are not kinds of the hook: the failures of
// ChangeOwner and of the extended attributes' calls are passed over by design, a failed ReadLink
// leaves a name as it stands (no link to follow), UnlinkAt is only called where a failure is
// already being handled, Unmap where the mapping is done with (its failure leaves nothing to
// undo), and the others ask about the process (its directory, its program, its console, its file
// creation mask, the machine's processors and memory, the time), set up its signals or advise the
// system on the use of memory.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <thread>

namespace common::sys {

int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* into, size_t count);
ssize_t Write(int fd, const void* from, size_t count);
int Close(int fd);
// Reads at a given offset without moving the file position.
ssize_t ReadAt(int fd, void* into, size_t count, off_t offset);
// Writes at a given offset without moving the file position; several threads may write one file
// so at once.
ssize_t WriteAt(int fd, const void* from, size_t count, off_t offset);
int Truncate(int fd, off_t length);
// Moves the file position to offset from the start; the new position, or -1.
off_t Seek(int fd, off_t offset);

// Creates and opens (read and write, mode 0600) a new file in the folder open as directory,
// named after name, whose last six characters "XXXXXX" are replaced by the name's unique part.
int MakeTemporaryFileAt(int directory, char* name);
int ChangeMode(int fd, mode_t mode);
int ChangeOwner(int fd, uid_t owner, gid_t group);
// Writes what the system holds of the file out to the device.
int Sync(int fd);
// Puts the file from in the place of to, both named in the folder open as directory, in one step.
int RenameAt(int directory, const char* from, const char* to);
// Removes a name from the folder open as directory. Safe in a signal handler.
int UnlinkAt(int directory, const char* name);

// The extended attributes of an open file: their names, each ended by a zero byte, one's value,
// and the setting of one. With a size of 0 the first two give the size they need.
ssize_t ListAttributes(int fd, char* names, size_t size);
ssize_t GetAttribute(int fd, const char* name, void* value, size_t size);
int SetAttribute(int fd, const char* name, const void* value, size_t size);

// Maps the first `bytes` (not 0) of an open file read-only, shared with every process that maps
// the file, so that they all read the same pages of the system's cache; the file's pages are
// read in before the call returns, and large pages asked for where the system keeps the file in
// them. nullptr on failure, with errno set.
const void* MapFile(int fd, size_t bytes);
int Unmap(const void* start, size_t bytes);

// The status of the file a name stands for (symbolic links followed), and of an open file.
int Stat(const char* path, struct stat* info);
int FileStatus(int fd, struct stat* info);
// The status of the name itself: a symbolic link is not followed.
int LinkStatus(const char* path, struct stat* info);
// Whether this process may use the file a name stands for as mode asks (W_OK, X_OK...), by its
// effective user and group; 0, or -1 with errno as an open would meet it (EACCES, EROFS...).
int Access(const char* path, int mode);
// The working directory into a buffer of size bytes; nullptr on failure.
char* CurrentDirectory(char* into, size_t size);
// What a symbolic link holds, not ended by a zero byte; -1 on failure.
ssize_t ReadLink(const char* path, char* into, size_t size);
bool IsTerminal(int fd);
// The permission bits that the process takes from a file it creates (its umask).
mode_t FileCreationMask();
// The processors this program may use, at least 1.
int UsableProcessors();
// The bytes of memory the machine has; 0 when the system does not tell.
size_t PhysicalMemory();
// Asks for large pages for memory not yet touched, so that a large table scattered reads cost
// fewer page faults and misses of the address cache; advice only, whose failure changes nothing.
void AdviseLargePages(void* start, size_t bytes);
// The system's date and time now, in the local time zone; false on failure.
bool LocalTime(std::tm* into);

// Starts `thread` running `body`; false, with errno set, when the system cannot start one (too
// many threads, or no memory for its stack).
bool StartThread(std::thread& thread, std::function<void()> body);

int SetSignalAction(int signal, const struct sigaction* action, struct sigaction* previous);
// Changes which signals wait until they are let through again (how: SIG_BLOCK, SIG_SETMASK...).
int SetSignalMask(int how, const sigset_t* signals, sigset_t* previous);
// Ends the process at once, with no clean-up; safe in a signal handler.
[[noreturn]] void ExitNow(int status);

}  // namespace common::sys
