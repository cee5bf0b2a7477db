/*
 * Adds one line about the run to an existing log. WriteRunRecord takes the path from RunLogPath,
 * which maps the DOS path where there are no drive letters, and returns quietly if the log is
 * read-only or does not open. The clock is asked after the open, and PutRunRecord then formats the
 * line.
 */
#include "xlate/run_log.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "common/files.h"
#include "common/system_calls.h"
#include "common/text_output.h"
#include "xlate/segments.h"

namespace xlate {

RunTime SystemTime() {
  std::tm local{};
  common::sys::LocalTime(&local);
  // std::tm counts years from 1900 and months from 0, so 95 and 0 become 1995 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string MapDosPath(std::string_view dosPath) {
  std::string path;
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(dosPath[0]))) {
    path = "/mnt/";
    path += static_cast<char>(std::tolower(static_cast<unsigned char>(dosPath[0])));
    dosPath.remove_prefix(2);
    // "e:log" gets its slash here and becomes "/mnt/e/log"; "e:\log" brings its own, which the
    // loop below turns round.
    if (dosPath.empty() || dosPath.front() != '\\') path += '/';
  }
  for (char byte : dosPath) path += byte == '\\' ? '/' : byte;
  return path;
}

std::string RunLogPath() {
  const char* chosen = std::getenv(kRunLogVariable);
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return common::sys::HasDriveLetters() ? std::string(kRunLogDosPath) : MapDosPath(kRunLogDosPath);
}

void PutRunRecord(common::ByteSink& log, const RunTime& now, const common::Arguments& arguments) {
  common::PutInt(log, now.year, 4);
  common::PutText(log, ",");
  common::PutInt(log, now.month, 2);
  common::PutText(log, ",");
  common::PutInt(log, now.day, 2);
  common::PutText(log, ", ");
  common::PutInt(log, now.hour, 2);
  common::PutText(log, ":");
  common::PutInt(log, now.minute, 2);
  common::PutText(log, " / ");
  common::PutText(log, "xlate ");
  for (int index = 1; index <= 5; ++index) {
    if (index > 1) common::PutText(log, " ");
    common::PutText(log, arguments.Get(index));
  }
  common::PutText(log, " ");
  common::PutLineEnd(log);
}

void WriteRunRecord(const common::Arguments& arguments, Clock clock) {
  const std::string path = RunLogPath();
  // Permission bits that grant nobody write access stand for DOS's read-only attribute, which
  // stops the open for every user.
  common::sys::FileInfo info;
  // One write bit, whoever it is for, is enough to go on to the open, and so is a failed Stat.
  if (common::sys::Stat(path.c_str(), &info) == 0 && (info.permissions & 0222) == 0) return;
  common::OutFile log(kRunLogSegment);
  if (!log.OpenForAppending(path)) return;
  PutRunRecord(log, clock(), arguments);
  log.Close();
}

}  // namespace xlate
