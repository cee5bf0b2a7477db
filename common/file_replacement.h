// The replacing of an existing file as one unit. What is written goes to a new temporary file
// beside the file, which takes the file's place only once it is complete, so the file ends
// either wholly replaced or untouched. A symbolic link is followed: the file it points to is
// replaced and the link stays. The temporary file is named in the file's folder, held open for
// the replacement, so a folder deeper than the system's limit for a path is no obstacle.
//
// The new file takes the old one's permission bits, its extended attributes where the system
// lets them be set, and its owner and group where the system lets this user give them. It is a
// new file all the same: other hard links of the old one keep the old contents, and a file this
// user may write but does not own becomes this user's.
//
// While the temporary file exists, Ctrl-C, SIGTERM and SIGHUP remove it and end the program at
// once with no message, with the status the system-call seam gives them; before and after, the
// program's own handling of them is in force. There is one replacement at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/stops.h"

namespace common {

class FileReplacement {
 public:
  // What becomes of a name that no file stands for yet: refused as a file this user could not
  // open for writing, or made, with the permission bits a file created there gets (0666 less the
  // process's file creation mask), this user's, without extended attributes.
  enum class Missing { kRefused, kMade };

  // Refuses a file this user could not open for writing (the fatal stop that creating it would
  // give, 5 for a file without write access), follows the links of path, and makes the temporary
  // file: temporaryPrefix and six characters, in the file's folder. A failure is the fatal stop
  // at the segment's create location; only the close after that check has its own.
  FileReplacement(uint16_t segment, std::string_view path, std::string_view temporaryPrefix,
                  Missing missing = Missing::kRefused);
  // Without a finished Commit (a failure, a stop) the temporary file is removed and the file is
  // left as it was.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Where the new contents are written.
  OutFile& File() { return file_; }
  // Once, after the last write: writes everything out to the device (a failure is the fatal stop
  // at the kSync location), closes the file, puts it in the old one's place (kReplace) and lets
  // the folder go (kClose).
  void Commit();

 private:
  void OpenFolder();
  void CreateTemporaryFile(std::string_view prefix);
  void ArmSignalCleanup();
  void DisarmSignalCleanup();
  // Gives the temporary file up: closed without a flush and removed.
  void Discard();
  void CloseFolder();
  // A failure while the replacement is being set up: what exists of it is given up first.
  [[noreturn]] void GiveUp(FileOp op, int systemError);
  [[noreturn]] void Fail(FileOp op, int systemError) const;

  uint16_t segment_;
  std::string name_;       // the file as the user named it, for explanations
  std::string target_;     // the file replaced: the name with its links followed
  int folder_ = -1;        // target_'s folder, open while the replacement lasts
  std::string temporary_;  // the temporary file's name in that folder; empty while none exists
  OutFile file_;
};

}  // namespace common
