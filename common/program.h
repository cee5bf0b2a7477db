// The frame of both programs: the work runs inside RunProgram, which turns a Stop into its
// console line, makes sure every output is flushed and closed, and gives the exit status.
#pragma once

#include <functional>

#include "files.h"

namespace common {

// Runs the work with the console as its standard output and returns the exit status: 0 after
// a finished run, the stop's status otherwise. The console is flushed and closed at the end; a
// failure there is the fatal stop too (its number becomes the status unless an earlier fatal
// stop already decided it).
int RunProgram(OutFile& console, const std::function<void()>& work);

// Ctrl-C ends the program at once with status 255 and no message.
void InstallInterruptHandler();

}  // namespace common
