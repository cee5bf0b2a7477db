/*
 * Connects the process to the converter: signal handlers go in first, then standard output and
 * input are adopted as console and keyboard, and RunXlate runs inside RunProgram, whose result
 * becomes the exit status.
 */
#include <unistd.h>

#include "files.h"
#include "program.h"
#include "segments.h"
#include "system_calls.h"
#include "xlate.h"

int main(int argc, char** argv) {
  common::InstallSignalHandlers();
  common::OutFile console(xlate::kConsoleSegment);
  console.Adopt(STDOUT_FILENO, common::kStandardOutput);
  console.FlushEveryLine(common::sys::IsTerminal(STDOUT_FILENO));
  common::InFile keyboard(xlate::kKeyboardSegment);
  keyboard.Adopt(STDIN_FILENO, common::kStandardInput);
  const common::Arguments arguments = common::Arguments::FromCommandLine(argc, argv);
  return common::RunProgram("xlate", console,
                            [&] { xlate::RunXlate(arguments, console, keyboard); });
}
