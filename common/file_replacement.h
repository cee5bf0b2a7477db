// The replacing of an existing file as one unit. What is written goes to a new temporary file
// beside the file, which takes the file's place only once it is complete, so the file ends
// either wholly replaced or untouched. A symbolic link is followed: the file it points to is
// replaced and the link stays (other hard links keep the old contents). The new file takes the
// old one's permission bits, and its owner and group where the system lets this user give them.
//
// While the temporary file exists, Ctrl-C removes it and ends the program at once with status
// 255 and no message; before and after, the program's own handling of Ctrl-C is in force. There
// is one replacement at a time.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "files.h"

namespace common {

class FileReplacement {
 public:
  // Follows the links of path, refuses a file this user could not open for writing (the fatal
  // stop that creating it would give, 5 for a file without write access), and makes the
  // temporary file: temporaryPrefix and six characters, in the file's directory. A failure is the
  // fatal stop at the segment's create location; only the close after that check has its own.
  FileReplacement(uint16_t segment, std::string_view path, std::string_view temporaryPrefix);
  // Without a finished Commit (a failure, a stop) the temporary file is removed and the file is
  // left as it was.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Where the new contents are written.
  OutFile& File() { return file_; }
  // Once, after the last write: writes everything out to the device (a failure is the fatal stop
  // at the kSync location), closes the file and puts it in the old one's place (kReplace).
  void Commit();

 private:
  void CreateTemporaryFile(std::string_view prefix);
  void ArmInterruptCleanup();
  void DisarmInterruptCleanup();
  // Gives the temporary file up: closed without a flush and removed.
  void Discard();
  [[noreturn]] void Fail(FileOp op, int systemError) const;

  uint16_t segment_;
  std::string name_;       // the file as the user named it, for explanations
  std::string target_;     // the file replaced, every link followed
  std::string temporary_;  // empty while no temporary file exists
  struct sigaction programInterrupt_ {};
  OutFile file_;
};

}  // namespace common
