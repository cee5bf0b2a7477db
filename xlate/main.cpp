/*
 * Opens the console on standard output, then runs the converter with the command line and that
 * console inside the common program wrapper, whose result becomes the exit status.
 */
#include <unistd.h>

#include "common/files.h"
#include "common/program.h"
#include "common/system_calls.h"
#include "xlate/segments.h"
#include "xlate/xlate.h"

int main(int argc, char** argv) {
  common::InstallSignalHandlers();
  common::OutFile console(xlate::kConsoleSegment);
  console.Adopt(STDOUT_FILENO, common::kStandardOutput);
  console.FlushEveryLine(common::sys::IsTerminal(STDOUT_FILENO));
  const common::Arguments arguments = common::Arguments::FromCommandLine(argc, argv);
  return common::RunProgram("xlate", console, [&] { xlate::RunXlate(arguments, console); });
}
