#include "analyzer/text/word_search.h"

#include "common/text_output.h"

namespace analyzer {

void AnalyzeWord(TextWord& word, common::TextSink& outfile, WordSearch& search) {
  outfile.Text(word.View());
  common::PutLine(outfile.Bytes(), " ----------------");
  search.SearchWord(word);
  word.Clear();
}

}  // namespace analyzer
