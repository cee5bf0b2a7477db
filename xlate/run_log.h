// The run log, one line about every run appended to a file that must already exist.
#pragma once

#include <string>
#include <string_view>

#include "common/arguments.h"
#include "common/byte_stream.h"

namespace xlate {

// The fixed DOS path of the log: mapped to a POSIX path, and replaced by XLATE_RUN_LOG.
inline constexpr std::string_view kRunLogDosPath = "e:\\s\\protokol.txt";
inline constexpr const char* kRunLogVariable = "XLATE_RUN_LOG";

struct RunTime {
  int year, month, day, hour, minute;
};
using Clock = RunTime (*)();
// The local date and time of the system.
RunTime SystemTime();

// "X:\a\b" becomes "/mnt/x/a/b"; without a drive letter only the separators change.
std::string MapDosPath(std::string_view dosPath);
// XLATE_RUN_LOG when set and not empty, otherwise the fixed path, mapped where the system has no
// drive letters.
std::string RunLogPath();

// One record: date and time, "xlate", arguments 1 to 5 whole, a blank, CR LF.
void PutRunRecord(common::ByteSink& log, const RunTime& now, const common::Arguments& arguments);

// Appends the record of this run to the log. A log that is missing, cannot be opened or is
// read-only for everybody is passed over without a word; a failure after the open is the fatal
// stop.
void WriteRunRecord(const common::Arguments& arguments, Clock clock = SystemTime);

}  // namespace xlate
