// The usage report: every dictionary entry in the order of the dictionary file, with its line
// number and the number of search runs that reached it.
#pragma once

#include <cstdint>
#include <span>

#include "analyzer/data/lexicon.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// The entries' words and notes are written as CP866 text, or as UTF-8; the padding counts
// characters either way.
void WriteUsageReport(const Lexicon& lexicon, common::TextSink& report);
// The same with the counts given, one for each entry from the first, in place of the lexicon's.
void WriteUsageReport(const Lexicon& lexicon, std::span<const int64_t> hits,
                      common::TextSink& report);

}  // namespace analyzer
