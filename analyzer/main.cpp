/*
 * Makes standard output the console, flushed at every line on a terminal, and runs the analyzer
 * inside RunProgram, whose result is the exit status.
 */
#include <unistd.h>

#include "analyzer.h"
#include "program.h"
#include "system_calls.h"

int main(int argc, char** argv) {
  common::InstallSignalHandlers();
  common::OutFile console(analyzer::kConsoleSegment);
  console.Adopt(STDOUT_FILENO, common::kStandardOutput);
  console.FlushEveryLine(common::sys::IsTerminal(STDOUT_FILENO));
  const common::Arguments arguments = common::Arguments::FromCommandLine(argc, argv);
  return common::RunProgram("analyzer", console,
                            [&] { analyzer::RunAnalyzer(arguments, console); });
}
