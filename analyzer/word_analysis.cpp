#include "word_analysis.h"

#include "letters.h"
#include "text_output.h"

namespace analyzer {

void AnalyzeWord(TextWord& word, common::TextSink& outfile, WordSearch& search) {
  outfile.Text(word.View());
  common::PutLine(outfile.Bytes(), " ----------------");

  search.BeginWord(word);
  const WordForm initial = TextForm(word.View());
  search.Run(initial, 0);

  if (word.Find(kSmallYo) == 0) {
    int variants = 0;
    for (int position = 1; position <= word.Length() && variants < kMaxYeVariants; ++position) {
      if (word.At(position) != kSmallYe) continue;
      ++variants;
      // A variant differs from the initial form only where the 'е' lies within its 25 letters.
      WordForm variant = initial;
      if (position <= variant.word.Length()) variant.word.Set(position, kSmallYo);
      search.Run(variant, position);
    }
  }
  search.EndWord();
  word.Clear();
}

}  // namespace analyzer
