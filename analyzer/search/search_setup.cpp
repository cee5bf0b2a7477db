#include "analyzer/search/search_setup.h"

namespace analyzer {

SearchTables::SearchTables(const Lexicon& loadedLexicon, const RuleBook& loadedBook)
    : lexicon(loadedLexicon), book(loadedBook) {
  entries.Build(lexicon);
  rules.Build(book);
}

}  // namespace analyzer
