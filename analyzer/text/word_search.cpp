/*
 * Writes a word's header line ahead of anything its search writes, and empties the word only once
 * the search has read it.
 */
#include "analyzer/text/word_search.h"

#include "common/text_output.h"

namespace analyzer {

void AnalyzeWord(TextWord& word, WordCase wordCase, common::TextSink& outfile, WordSearch& search) {
  common::ByteSink& bytes = outfile.Bytes();
  outfile.Text(word.View());
  common::PutLine(bytes, " ----------------");
  search.SearchWord(word, wordCase);
  word.Clear();
}

}  // namespace analyzer
