// The text scanner: Cyrillic letters are lower-cased and gathered into words, every other
// character ends the word before it and is copied to the output unchanged.
#pragma once

#include "byte_stream.h"
#include "cp866_utf8.h"
#include "word_analysis.h"

namespace analyzer {

// Reads a CP866 text to its end, writes the progress counts 1, 1001, 2001, ... of its bytes to
// the console and hands every finished word to AnalyzeWord. A word still open at the end is
// dropped.
void ScanText(common::ByteSource& infile, common::TextSink& outfile, common::ByteSink& console,
              WordSearch& search);

// The same for a UTF-8 text: a character that CP866 holds stands for its CP866 byte, every
// other character and every byte outside a well-formed character is a non-letter, copied as its
// own bytes; the progress counts count characters, a byte outside a character as one.
void ScanUtf8Text(common::ByteSource& infile, common::TextSink& outfile, common::ByteSink& console,
                  WordSearch& search);

}  // namespace analyzer
