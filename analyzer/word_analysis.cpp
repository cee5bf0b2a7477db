/*
 * Writes a finished word's header before searching it, then empties the caller's word for reuse.
 */
#include "word_analysis.h"

#include "text_output.h"

namespace analyzer {

void AnalyzeWord(TextWord& word, common::TextSink& outfile, WordSearch& search) {
  outfile.Text(word.View());
  common::PutLine(outfile.Bytes(), " ----------------");
  search.SearchWord(word);
  word.Clear();
}

}  // namespace analyzer
