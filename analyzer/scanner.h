// The text scanner: Cyrillic letters are lower-cased and gathered into words, every other byte
// ends the word before it and is copied to the output unchanged.
#pragma once

#include "byte_stream.h"
#include "word_analysis.h"

namespace analyzer {

// Reads the text to its end, writes the progress counts 1, 1001, 2001, ... to the console and
// hands every finished word to AnalyzeWord. A word still open at the end is dropped.
void ScanText(common::ByteSource& infile, common::ByteSink& outfile, common::ByteSink& console,
              WordSearch& search);

}  // namespace analyzer
