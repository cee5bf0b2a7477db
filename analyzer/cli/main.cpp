/*
 * Sets up standard output as the console, then runs the analyzer on the command line's arguments
 * under the common program runner.
 */
#include <unistd.h>

#include "analyzer/cli/program.h"
#include "analyzer/data/segments.h"
#include "common/program.h"
#include "common/system_calls.h"

int main(int argc, char** argv) {
  common::InstallSignalHandlers();
  common::OutFile console(analyzer::kConsoleSegment);
  console.Adopt(STDOUT_FILENO, common::kStandardOutput);
  // Progress lines then appear at once on a terminal, while a file or pipe is spared the per-line
  // flushes.
  console.FlushEveryLine(common::sys::IsTerminal(STDOUT_FILENO));
  const common::Arguments arguments = common::Arguments::FromCommandLine(argc, argv);
  return common::RunProgram("analyzer", console,
                            [&] { analyzer::AnalyzerMain(arguments, console); });
}
