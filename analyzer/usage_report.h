// The usage report: every dictionary entry in the order of the dictionary file, with its line
// number and the number of search runs that reached it.
#pragma once

#include "byte_stream.h"
#include "lexicon.h"

namespace analyzer {

void WriteUsageReport(const Lexicon& lexicon, common::ByteSink& report);

}  // namespace analyzer
