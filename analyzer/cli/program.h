// The analyzer as a program: its work from the command line.
#pragma once

#include "common/arguments.h"
#include "common/byte_stream.h"

namespace analyzer {

void RunAnalyzer(const common::Arguments& arguments, common::ByteSink& console);

}  // namespace analyzer
