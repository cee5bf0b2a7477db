/*
 * Builds the entry and rule tables as soon as a SearchTables is constructed.
 */
#include "search_setup.h"

namespace analyzer {

SearchTables::SearchTables(const Lexicon& lexicon, const RuleBook& book)
    : lexicon(lexicon), book(book) {
  entries.Build(lexicon);
  rules.Build(book);
}

}  // namespace analyzer
