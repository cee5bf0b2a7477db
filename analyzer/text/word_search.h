// One finished word of the text: its header line, and one search run on the word and on each
// of its е-variants.
#pragma once

#include <cstdint>
#include <string>

#include "analyzer/text/letters.h"
#include "analyzer/text/word_form.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// The derivation search as the scanner sees it: it searches a word through the runs that
// ForEachRun gives.
class WordSearch {
 public:
  virtual void SearchWord(const TextWord& word) = 0;

 protected:
  ~WordSearch() = default;
};

// Where the word being read stands in the text, for the outputs that show it: the byte offset of
// its first letter in infile, from 0, and all its letters as infile holds them (not lower-cased,
// however many). Kept only where such an output asks for it.
struct TextPlace {
  int64_t offset = 0;
  std::string letters;
};

// Only the first ten 'е' of a word get a variant.
inline constexpr int kMaxYeVariants = 10;

// The runs of a word, in order: run(form, 0) on the word itself, then, for a word without 'ё',
// run(form, p) on each variant that writes 'ё' for the 'е' at position p. A form holds the first
// 25 letters of its word.
template <typename Run>
void ForEachRun(const TextWord& word, Run run) {
  const WordForm initial = TextForm(word.View());
  run(initial, 0);
  // One pass finds the 'е' that get a variant and any 'ё', which leaves the word none.
  int yePositions[kMaxYeVariants];
  int variants = 0;
  for (int position = 1; position <= word.Length(); ++position) {
    const char letter = word.At(position);
    if (letter == kSmallYo) return;
    if (letter == kSmallYe && variants < kMaxYeVariants) yePositions[variants++] = position;
  }
  for (int v = 0; v < variants; ++v) {
    const int position = yePositions[v];
    // A variant differs from the initial form only where the 'е' lies within its 25 letters.
    WordForm variant = initial;
    if (position <= variant.word.Length()) variant.word.Set(position, kSmallYo);
    run(variant, position);
  }
}

// Writes the header line and has the word searched; returns with the word empty.
void AnalyzeWord(TextWord& word, common::TextSink& outfile, WordSearch& search);

}  // namespace analyzer
