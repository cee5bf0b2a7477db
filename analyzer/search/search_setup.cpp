/*
 * Ties a lexicon and a rule book to the indexes the searches read, either built here or taken from
 * tables made earlier. The lexicon and book are held by reference, so they must outlive the
 * tables.
 */
#include "analyzer/search/search_setup.h"

#include "analyzer/data/segments.h"
#include "common/files.h"

namespace analyzer {

SearchTables::SearchTables(const Lexicon& loadedLexicon, const RuleBook& loadedBook)
    : lexicon(loadedLexicon), book(loadedBook) {
  entries.Build(lexicon);
  rules.Build(book);
}

SearchTables::SearchTables(const Lexicon& heldLexicon, const RuleBook& heldBook,
                           const EntryIndex::Tables& entryTables,
                           const RuleIndex::Tables& ruleTables)
    : lexicon(heldLexicon), book(heldBook) {
  entries.Use(entryTables);
  rules.Use(book, ruleTables);
}

std::unique_ptr<SearchTables> MakeSearchTables(const Lexicon& lexicon, const RuleBook& book) {
  std::unique_ptr<SearchTables> tables;
  // The indexes are built inside the constructor, so running it here puts their allocations under
  // this stop too.
  common::Holding(kConsoleSegment,
                  "not enough memory to hold the indexes of the dictionary and the rules",
                  [&] { tables = std::make_unique<SearchTables>(lexicon, book); });
  return tables;
}

}  // namespace analyzer
