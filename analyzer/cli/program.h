// The analyzer as a program: its work from the command line.
#pragma once

#include "common/arguments.h"
#include "common/files.h"

namespace analyzer {

// The console is standard output, turned to standard error once the command line is read when an
// output of the run is standard output.
void AnalyzerMain(const common::Arguments& arguments, common::OutFile& console);

}  // namespace analyzer
