/*
 * Each text is driven through one word search by the scanner, and the overload for word outputs
 * puts a batching reader in front of them that must be emptied once the scan ends, normally or by
 * a stop.
 */
#include "analyzer/job/text_search.h"

#include "analyzer/search/word_level_search.h"
#include "analyzer/text/scanner.h"
#include "common/stops.h"

namespace analyzer {

void SearchText(common::ByteSource& text, const SearchTables& tables, const SearchOptions& options,
                const TextSearchSinks& sinks, WordResultReader* reader, TextPlace* place) {
  WordLevelSearch search(tables, options, sinks.hits, sinks.outfile.Bytes(), sinks.console);
  if (reader != nullptr) search.ReadResultsWith(*reader);
  ScanText(text, sinks.outfile, sinks.progress, search, options.encoding, place);
}

void SearchText(common::ByteSource& text, const SearchTables& tables, const SearchOptions& options,
                const TextSearchSinks& sinks, WordOutputs* words, std::string_view file) {
  if (words == nullptr) {
    SearchText(text, tables, options, sinks, nullptr, nullptr);
    return;
  }
  TextPlace place;
  place.file = file;
  // The scan fills this place and the reader reads it, so both get the same pointer, or both get
  // null and no place is kept.
  TextPlace* const places = words->WantsPlaces() ? &place : nullptr;
  ResultsInBatches reader(*words, places, options.encoding, tables.lexicon);
  try {
    SearchText(text, tables, options, sinks, &reader, places);
  } catch (const common::Stop&) {
    // The words before a stop are given, as they are when every word is given at once.
    reader.GiveOut();
    throw;
  }
  reader.GiveOut();
}

}  // namespace analyzer
