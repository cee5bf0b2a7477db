// The frame of both programs: the work is done inside RunProgram, which turns a Stop into its
// console line, makes sure every output is flushed and closed, and gives the exit status.
#pragma once

#include <functional>
#include <string_view>

#include "common/files.h"

namespace common {

// Does the work with the console as its standard output and returns the exit status: 0 when
// the work is finished, the stop's status otherwise. A stop that explains itself does so on
// standard error as "<name>: <explanation>". An allocation that fails where no unit said what it
// was holding is the fatal stop 203 at 0000:0080. The console is flushed and closed at the end; a
// failure there is the fatal stop too (its number becomes the status unless an earlier fatal
// stop already decided it).
int RunProgram(std::string_view name, OutFile& console, const std::function<void()>& work);

// One line on standard error: "<program>: <line>". A failure to write it is passed over.
void TellStandardError(std::string_view program, std::string_view line);

// Ctrl-C, SIGTERM and SIGHUP (and what stands for them on Windows) end the program at once with
// no message, with the status the system-call seam gives them. SIGXFSZ is ignored, so a write past the file-size limit fails as on a full disk
// (the fatal stop 101, "File too large") instead of ending the program without a word.
void InstallSignalHandlers();

}  // namespace common
