// One finished word of the text: its header line, and one search run on the word and on each
// of its е-variants.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analyzer/text/letters.h"
#include "analyzer/text/word_form.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// How the word's first letter stands in the text, which its letters (lower-cased) do not tell:
// the guesses take a capitalised word that reaches no entry for a name.
enum class WordCase : bool { kSmall, kCapital };

// The case of a word whose first letter is the CP866 byte.
constexpr WordCase CaseOfFirstLetter(int cp866) {
  return cp866 >= 0 && IsCapitalCyrillic(static_cast<unsigned char>(cp866)) ? WordCase::kCapital
                                                                            : WordCase::kSmall;
}

// The derivation search as the scanner sees it: it searches a word through the runs that
// ForEachRun gives.
class WordSearch {
 public:
  virtual void SearchWord(const TextWord& word, WordCase wordCase) = 0;

 protected:
  ~WordSearch() = default;
};

// Where the word being read stands in the text, for the outputs that show it: the byte offset of
// its first letter in infile, from 0, and all its letters as infile holds them (not lower-cased,
// however many); and, in a run over a series of texts, infile's name as the run was given it
// (empty otherwise). Kept only where such an output asks for it.
struct TextPlace {
  int64_t offset = 0;
  std::string letters;
  std::string_view file;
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
void AnalyzeWord(TextWord& word, WordCase wordCase, common::TextSink& outfile, WordSearch& search);

}  // namespace analyzer
