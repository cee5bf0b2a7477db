// The seam on Windows, through the Win32 calls with wide-character names. Descriptors are the
// places of a small table of the system's handles (0, 1 and 2 its standard handles); names are
// turned from UTF-8 into UTF-16 at each call; the system's errors become errno's numbers, as the
// POSIX side gives them; the console's control events are the ending requests.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/seam_support.h"
#include "common/stops.h"
#include "common/system_calls.h"

namespace common::sys {

namespace {

using fault::armed;
using fault::Fails;

// ---- names

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  // The system takes both separators; its own is used where a call is particular about it.
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  std::string text(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr,
                                                           0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                      nullptr, nullptr);
  return text;
}

// ---- errors

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
      return ENXIO;
    default:
      return EIO;
  }
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The errno of a name the system did not find or would not open: a file that stands where the
// name has a folder is ENOTDIR, as on POSIX, and a folder opened as a file EISDIR; Windows tells
// both only as a path not found and a denied access.
int ErrnoOfName(const std::wstring& name, DWORD error) {
  if (error == ERROR_ACCESS_DENIED && IsFolder(name)) return EISDIR;
  if (error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND) return ErrnoOf(error);
  for (size_t end = name.find_last_of(L'\\'); end != std::wstring::npos && end > 0;
       end = name.find_last_of(L'\\', end - 1)) {
    const DWORD attributes = GetFileAttributesW(name.substr(0, end).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? ENOENT : ENOTDIR;
  }
  return ENOENT;
}

// Sets errno from the system's last error and gives back failure.
template <typename Result>
Result Failed(Result failure) {
  errno = ErrnoOf(GetLastError());
  return failure;
}

// ---- descriptors

struct Slot {
  std::atomic<HANDLE> handle{nullptr};
  bool appending = false;  // every write goes to the end
  std::wstring folder;     // for a folder's descriptor: its path, which the calls in it join
};

constexpr int kSlots = 1024;
Slot slots[kSlots];
std::mutex slotsTaken;

// The handle of a descriptor; the standard ones are taken from the system at their first use.
HANDLE HandleOf(int fd) {
  if (fd < 0 || fd >= kSlots) return nullptr;
  HANDLE handle = slots[fd].handle.load(std::memory_order_acquire);
  if (handle == nullptr && fd <= kErrorDescriptor) {
    static constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    handle = GetStdHandle(kStandard[fd]);
    if (handle == INVALID_HANDLE_VALUE) handle = nullptr;
    slots[fd].handle.store(handle, std::memory_order_release);
  }
  return handle;
}

// A handle's descriptor, or -1 with the handle closed when the table is full.
int Adopt(HANDLE handle, bool appending, std::wstring folder = {}) {
  const std::lock_guard taken(slotsTaken);
  for (int fd = kErrorDescriptor + 1; fd < kSlots; ++fd) {
    if (slots[fd].handle.load() != nullptr) continue;
    slots[fd].appending = appending;
    slots[fd].folder = std::move(folder);
    slots[fd].handle.store(handle, std::memory_order_release);
    return fd;
  }
  CloseHandle(handle);
  errno = EMFILE;
  return -1;
}

HANDLE Release(int fd) {
  if (fd < 0 || fd >= kSlots) return nullptr;
  HandleOf(fd);
  const std::lock_guard taken(slotsTaken);
  slots[fd].folder.clear();
  return slots[fd].handle.exchange(nullptr);
}

// A name in the folder open as directory.
std::wstring InFolder(int directory, const char* name) {
  std::wstring path = directory >= 0 && directory < kSlots ? slots[directory].folder : L".";
  path += L'\\';
  path += Wide(name);
  return path;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD Disposition(OpenFlags flags) {
  if (flags & kCreateMissing) return flags & kEmptied ? CREATE_ALWAYS : OPEN_ALWAYS;
  return flags & kEmptied ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

// Moves the file position and gives the old one; false on failure.
bool MovePosition(HANDLE handle, LONGLONG to, DWORD from, LONGLONG* old = nullptr) {
  LARGE_INTEGER now{};
  if (old != nullptr && !SetFilePointerEx(handle, LARGE_INTEGER{}, &now, FILE_CURRENT))
    return false;
  if (old != nullptr) *old = now.QuadPart;
  LARGE_INTEGER distance;
  distance.QuadPart = to;
  return SetFilePointerEx(handle, distance, nullptr, from) != 0;
}

OVERLAPPED At(Offset offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

// A read's end of the file and a pipe whose writer left are both the end of the input.
Count ReadOrEnd(HANDLE handle, void* into, size_t count, OVERLAPPED* at) {
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
  if (ReadFile(handle, into, wanted, &got, at)) return got;
  const DWORD error = GetLastError();
  if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
  errno = ErrnoOf(error);
  return -1;
}

Count WriteSome(HANDLE handle, const void* from, size_t count, OVERLAPPED* at) {
  DWORD put = 0;
  const auto offered = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
  return WriteFile(handle, from, offered, &put, at) ? static_cast<Count>(put) : Failed<Count>(-1);
}

int Told(HANDLE handle, FileInfo* info) {
  *info = FileInfo{};
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_CHAR:
      info->kind = FileKind::kCharacterDevice;
      info->permissions = 0666;
      return 0;
    case FILE_TYPE_UNKNOWN:
      if (GetLastError() != NO_ERROR) return Failed(-1);
      [[fallthrough]];
    default:
      // A pipe: one file with itself alone.
      info->device = ~uint64_t{0};
      info->index = reinterpret_cast<uintptr_t>(handle);
      info->permissions = 0666;
      return 0;
  }
  BY_HANDLE_FILE_INFORMATION status;
  if (!GetFileInformationByHandle(handle, &status)) return Failed(-1);
  const bool folder = (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool readOnly = (status.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info->kind = (status.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                   ? FileKind::kSymbolicLink
               : folder ? FileKind::kDirectory
                        : FileKind::kRegular;
  info->size = uint64_t{status.nFileSizeHigh} << 32 | status.nFileSizeLow;
  info->device = status.dwVolumeSerialNumber;
  info->index = uint64_t{status.nFileIndexHigh} << 32 | status.nFileIndexLow;
  info->permissions = (readOnly ? 0444 : 0666) | (folder ? 0111 : 0);
  return 0;
}

int StatusOfName(const char* path, DWORD extraFlags, FileInfo* info) {
  const std::wstring name = Wide(path);
  const HANDLE handle =
      CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | extraFlags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfName(name, GetLastError());
    return -1;
  }
  const int result = Told(handle, info);
  CloseHandle(handle);
  return result;
}

}  // namespace

namespace fault {

void TellStandardError(const char* text, size_t length) {
  DWORD put = 0;
  WriteFile(HandleOf(kErrorDescriptor), text, static_cast<DWORD>(length), &put, nullptr);
}

}  // namespace fault

int Open(const char* path, OpenFlags flags) {
  if (armed && Fails(fault::kOpenCall, -1, path)) [[unlikely]]
    return -1;
  static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  const std::wstring name = Wide(path);
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (flags & kFolder) attributes |= FILE_FLAG_BACKUP_SEMANTICS;
  if (flags & kNoLinkAtEnd) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  const HANDLE handle = CreateFileW(name.c_str(), kAccess[flags & 3], kShareAll, nullptr,
                                    Disposition(flags), attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfName(name, GetLastError());
    return -1;
  }
  return Adopt(handle, (flags & kAppending) != 0, flags & kFolder ? name : std::wstring());
}

Count Read(int fd, void* into, size_t count) {
  if (armed && Fails(fault::kReadCall, fd, nullptr)) [[unlikely]]
    return -1;
  const HANDLE handle = HandleOf(fd);
  if (handle == nullptr) return errno = EBADF, -1;
  return ReadOrEnd(handle, into, count, nullptr);
}

Count Write(int fd, const void* from, size_t count) {
  if (armed && fault::FailsWrite(fd, count)) [[unlikely]]
    return -1;
  const HANDLE handle = HandleOf(fd);
  if (handle == nullptr) return errno = EBADF, -1;
  if (slots[fd].appending && !MovePosition(handle, 0, FILE_END)) return Failed<Count>(-1);
  return WriteSome(handle, from, count, nullptr);
}

int Close(int fd) {
  const HANDLE handle = Release(fd);
  // A close that fails on purpose still gives the handle back, as a real failed close does.
  if (armed && Fails(fault::kCloseCall, fd, nullptr)) [[unlikely]] {
    const int error = errno;
    if (handle != nullptr) CloseHandle(handle);
    errno = error;
    return -1;
  }
  if (handle == nullptr) return errno = EBADF, -1;
  return CloseHandle(handle) ? 0 : Failed(-1);
}

// The offset of a positioned read or write moves the file position of a handle opened for
// ordered use as well: the calls that use them here never mix the two on one file at once.
Count ReadAt(int fd, void* into, size_t count, Offset offset) {
  if (armed && Fails(fault::kReadCall, fd, nullptr)) [[unlikely]]
    return -1;
  const HANDLE handle = HandleOf(fd);
  if (handle == nullptr) return errno = EBADF, -1;
  OVERLAPPED at = At(offset);
  return ReadOrEnd(handle, into, count, &at);
}

Count WriteAt(int fd, const void* from, size_t count, Offset offset) {
  if (armed && fault::FailsWrite(fd, count)) [[unlikely]]
    return -1;
  const HANDLE handle = HandleOf(fd);
  if (handle == nullptr) return errno = EBADF, -1;
  OVERLAPPED at = At(offset);
  return WriteSome(handle, from, count, &at);
}

int Truncate(int fd, Offset length) {
  if (armed && !fault::shortWrites && Fails(fault::kWriteCall, fd, nullptr)) [[unlikely]]
    return -1;
  const HANDLE handle = HandleOf(fd);
  if (handle == nullptr) return errno = EBADF, -1;
  LONGLONG position = 0;
  if (!MovePosition(handle, length, FILE_BEGIN, &position) || !SetEndOfFile(handle)) {
    return Failed(-1);
  }
  return MovePosition(handle, position, FILE_BEGIN) ? 0 : Failed(-1);
}

Offset Seek(int fd, Offset offset) {
  if (armed && !fault::shortWrites && Fails(fault::kWriteCall, fd, nullptr)) [[unlikely]]
    return -1;
  const HANDLE handle = HandleOf(fd);
  if (handle == nullptr) return errno = EBADF, -1;
  return MovePosition(handle, offset, FILE_BEGIN) ? offset : Failed<Offset>(-1);
}

int MakeTemporaryFileAt(int directory, char* name) {
  if (armed && Fails(fault::kOpenCall, -1, name)) [[unlikely]]
    return -1;
  // The names are random: as many taken in a row mean something other than bad luck.
  constexpr int kTries = 100;
  char* const unique = name + std::strlen(name) - 6;
  for (int tries = 0; tries < kTries; ++tries) {
    FillUniquePart(unique, GetCurrentProcessId());
    const HANDLE handle =
        CreateFileW(InFolder(directory, name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return Adopt(handle, false);
    if (GetLastError() != ERROR_FILE_EXISTS) return Failed(-1);
  }
  errno = EEXIST;
  return -1;
}

// Windows keeps one permission of the bits: a file that nobody may write is read-only.
int ChangeMode(int fd, uint32_t permissions) {
  if (armed && Fails(fault::kChmodCall, fd, nullptr)) [[unlikely]]
    return -1;
  FILE_BASIC_INFO basic;
  const HANDLE handle = HandleOf(fd);
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return Failed(-1);
  const DWORD wanted = (permissions & 0222) == 0 ? basic.FileAttributes | FILE_ATTRIBUTE_READONLY
                                                 : basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
  if (wanted == basic.FileAttributes) return 0;
  basic.FileAttributes = wanted;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) ? 0 : Failed(-1);
}

// The owner of a file a user makes is that user; another owner is not for this program to give.
int ChangeOwner(int, const FileInfo&) {
  return 0;
}

int Sync(int fd) {
  if (armed && Fails(fault::kSyncCall, fd, nullptr)) [[unlikely]]
    return -1;
  return FlushFileBuffers(HandleOf(fd)) ? 0 : Failed(-1);
}

// A file that stands at to is replaced by the system's own call, which keeps its attributes.
int RenameAt(int directory, const char* from, const char* to) {
  if (armed && Fails(fault::kRenameCall, -1, from)) [[unlikely]]
    return -1;
  const std::wstring source = InFolder(directory, from), target = InFolder(directory, to);
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return 0;
  }
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : Failed(-1);
}

int UnlinkAt(int directory, const char* name) {
  return DeleteFileW(InFolder(directory, name).c_str()) ? 0 : Failed(-1);
}

// Extended attributes in POSIX's sense are none of Windows'; the replacing call keeps its own.
Count ListAttributes(int, char*, size_t) {
  errno = ENOSYS;
  return -1;
}

Count GetAttribute(int, const char*, void*, size_t) {
  errno = ENOSYS;
  return -1;
}

int SetAttribute(int, const char*, const void*, size_t) {
  errno = ENOSYS;
  return -1;
}

const void* MapFile(int fd, size_t bytes) {
  if (armed && Fails(fault::kMapCall, fd, nullptr)) [[unlikely]]
    return nullptr;
  const HANDLE mapping = CreateFileMappingW(HandleOf(fd), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return Failed<const void*>(nullptr);
  const void* const start = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, bytes);
  const DWORD error = GetLastError();
  // The view keeps the mapping for as long as it lasts.
  CloseHandle(mapping);
  if (start == nullptr) {
    errno = ErrnoOf(error);
    return nullptr;
  }
  // The pages are read in now, as the POSIX side asks the system to.
  volatile const char* const page = static_cast<const char*>(start);
  for (size_t at = 0; at < bytes; at += 4096) static_cast<void>(page[at]);
  return start;
}

int Unmap(const void* start, size_t) {
  return UnmapViewOfFile(start) ? 0 : Failed(-1);
}

int Stat(const char* path, FileInfo* info) {
  if (armed && Fails(fault::kStatCall, -1, path)) [[unlikely]]
    return -1;
  return StatusOfName(path, 0, info);
}

int FileStatus(int fd, FileInfo* info) {
  if (armed && Fails(fault::kStatCall, fd, nullptr)) [[unlikely]]
    return -1;
  const HANDLE handle = HandleOf(fd);
  if (handle == nullptr) return errno = EBADF, -1;
  return Told(handle, info);
}

int LinkStatus(const char* path, FileInfo* info) {
  if (armed && Fails(fault::kStatCall, -1, path)) [[unlikely]]
    return -1;
  return StatusOfName(path, FILE_FLAG_OPEN_REPARSE_POINT, info);
}

// A read-only file may not be written; a folder's files may be made and reached while it exists.
int Access(const char* path, AccessWanted wanted) {
  if (armed && Fails(fault::kStatCall, -1, path)) [[unlikely]]
    return -1;
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failed(-1);
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((wanted & kMayWrite) && !folder && (attributes & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

char* CurrentDirectory(char* into, size_t size) {
  wchar_t wide[MAX_PATH * 4];
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(std::size(wide)), wide);
  if (length == 0 || length >= std::size(wide)) return Failed<char*>(nullptr);
  const std::string text = Narrow({wide, length});
  if (text.size() >= size) return errno = ERANGE, nullptr;
  std::memcpy(into, text.c_str(), text.size() + 1);
  return into;
}

// Symbolic links are not followed by name here: a name stands as it is.
Count ReadLink(const char*, char*, size_t) {
  errno = EINVAL;
  return -1;
}

size_t RootLength(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;
  return !path.empty() && IsSeparator(path.front()) ? 1 : 0;
}

bool IsSeparator(char byte) {
  return byte == '/' || byte == '\\';
}

bool HasDriveLetters() {
  return true;
}

std::vector<std::string> CommandLineWords(int, char**) {
  int count = 0;
  wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> words;
  if (wide == nullptr) return words;
  for (int i = 0; i < count; ++i) words.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return words;
}

std::string ExecutablePath() {
  wchar_t wide[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, wide, static_cast<DWORD>(std::size(wide)));
  if (length == 0 || length >= std::size(wide)) return {};
  return Narrow({wide, length});
}

bool IsTerminal(int fd) {
  DWORD mode = 0;
  const HANDLE handle = HandleOf(fd);
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

uint32_t FileCreationMask() {
  return 0;
}

int UsableProcessors() {
  DWORD_PTR process = 0, machine = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &machine) && process != 0) {
    return std::popcount(static_cast<uint64_t>(process));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

size_t PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? static_cast<size_t>(status.ullTotalPhys) : 0;
}

// A process's handles have no limit of their own to raise.
void AllowOpenFiles(size_t) {}

// Large pages need a privilege that a user's process does not hold: nothing to ask for.
void AdviseLargePages(void*, size_t) {}

bool LocalTime(std::tm* into) {
  const std::time_t now = std::time(nullptr);
  return localtime_s(into, &now) == 0;
}

// ---- ending requests: the console's control events, taken on a thread of their own

namespace {

std::atomic<EndingAction> endingAction{nullptr};
EndingAction divertedAction = nullptr;
// Held while the requests wait; the event's thread takes it before it acts.
std::recursive_mutex endingsHeld;

BOOL WINAPI TakeControlEvent(DWORD event) {
  int status;
  switch (event) {
    case CTRL_C_EVENT:
      status = kInterruptStatus;
      break;
    case CTRL_BREAK_EVENT:
      status = 128 + 15;  // as SIGTERM
      break;
    default:
      status = 128 + 1;  // the console closed, a logoff, a shutdown: as SIGHUP
      break;
  }
  const std::lock_guard held(endingsHeld);
  const EndingAction action = endingAction.load();
  if (action == nullptr) return FALSE;  // the system's own handling
  action(status);
  return TRUE;
}

void TakeControlEvents() {
  static const bool taken = SetConsoleCtrlHandler(TakeControlEvent, TRUE) != 0;
  static_cast<void>(taken);
}

}  // namespace

void SetEndingAction(EndingAction action) {
  TakeControlEvents();
  endingAction.store(action);
}

void DivertEndingRequests(EndingAction action) {
  TakeControlEvents();
  divertedAction = endingAction.exchange(action);
}

void RestoreEndingAction() {
  endingAction.store(divertedAction);
}

EndingRequestsHeldBack::EndingRequestsHeldBack() : heldBefore_(0) {
  endingsHeld.lock();
}

EndingRequestsHeldBack::~EndingRequestsHeldBack() {
  endingsHeld.unlock();
}

// Windows has no file-size limit that ends a process.
void LetWritesPastTheSizeLimitFail() {}

void ExitNow(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // Not reached; the compiler is told so.
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace common::sys
