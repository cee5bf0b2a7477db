// The texts analyzed by several searches at once. The stretch reader cuts each text into
// stretches, the texts one after another, each stretch knowing its text; each search takes the
// next stretch that waits, of whichever text, and records what it writes to outfile and to the
// console, in their order, and the entries it reaches. Where outfile takes bytes at
// offsets, each search writes its stretch's bytes into it in their place itself (PlacedText);
// otherwise (a pipe, standard output, a device) they are written out in order with the rest. The
// console's lines, the hits and the word stream's lines are given out in the text's order, and a
// stop that ended a stretch is made once everything before it is out: outfile, the console and
// the hit counters get exactly what one search would have given them, and outfile ends where its
// stop or its first failed write leaves it.
// A search whose thread cannot start is done without; with none, the calling thread searches.
#pragma once

#include <cstddef>

#include "analyzer/data/lexicon.h"
#include "analyzer/job/text_series.h"
#include "analyzer/outputs/word_outputs.h"
#include "analyzer/search/search_setup.h"
#include "common/byte_stream.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// jobs > 1, each search made with the options; a stretch is cut once stretchBytes of a text
// wait. Each text's outfile is asked for once its first stretch is due to be written out, and
// the text is ended once its last is. Each search counts its stretches' words into the word table
// of the outputs of the scan, in shards that the searches share, gathered at the end; the
// stream's lines go to them in the texts' order, each stretch's after its outfile and console. A
// failure to read a text is the stop of the job once every stretch read before it is written out,
// as it would be for one search. `placedOutfile`: for a series of one text, its outfile's side for
// bytes at offsets (Placed() of its bytes), or none to write it in order.
void AnalyzeInParallel(TextSeries& texts, common::ByteSink& console, const SearchTables& tables,
                       const SearchOptions& options, Lexicon& lexicon, int jobs,
                       size_t stretchBytes, const ScanOutputs& scan,
                       common::PlacedBytes* placedOutfile);

}  // namespace analyzer
