// The single search of a text, the same for the program's one job and for the library: every word
// searched in turn by one word search, the text's other bytes copied to outfile as they stand.
#pragma once

#include "analyzer/outputs/word_outputs.h"
#include "analyzer/search/search_setup.h"
#include "analyzer/search/word_result.h"
#include "analyzer/text/word_search.h"
#include "common/byte_stream.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// Where a search of a text writes and counts: outfile gets the trace and the text's other bytes,
// the console the warnings, `progress` the progress lines, and `hits` the entries reached.
struct TextSearchSinks {
  common::TextSink& outfile;
  common::ByteSink& console;
  common::ByteSink& progress;
  HitCounter& hits;
};

// Searches every word of the text with the options, giving each word's result to `reader`, where
// there is one, as the word ends; with a place, where each word stands is put in it first.
void SearchText(common::ByteSource& text, const SearchTables& tables, const SearchOptions& options,
                const TextSearchSinks& sinks, WordResultReader* reader, TextPlace* place);

// The same, each word's result given to the word outputs, where there are any, a batch of words at
// a time (with its place, and `file` as the text's name in it, where they want places); a stop
// gives them the words before it first. The words are not gathered: the caller gathers them once
// every text is searched.
void SearchText(common::ByteSource& text, const SearchTables& tables, const SearchOptions& options,
                const TextSearchSinks& sinks, WordOutputs* words, std::string_view file = {});

}  // namespace analyzer
