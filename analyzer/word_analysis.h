// One finished word of the text: its header line, and one search run on the word and on each
// of its ё-variants.
#pragma once

#include "cp866_utf8.h"
#include "word_form.h"

namespace analyzer {

// The derivation search as the word analysis sees it: a word begins, one run per form follows,
// the word's own first, and the word ends.
class WordSearch {
 public:
  // The letters of the word's header line, as they stand until the word ends.
  virtual void BeginWord(const TextWord& word) = 0;
  // yoAt: the position in the word of the 'е' that the form writes 'ё'; 0 for the word itself.
  virtual void Run(const WordForm& form, int yoAt) = 0;
  virtual void EndWord() = 0;

 protected:
  ~WordSearch() = default;
};

// Only the first ten 'е' of a word get a variant.
inline constexpr int kMaxYeVariants = 10;

// Writes the header line and starts the runs; returns with the word empty.
void AnalyzeWord(TextWord& word, common::TextSink& outfile, WordSearch& search);

}  // namespace analyzer
