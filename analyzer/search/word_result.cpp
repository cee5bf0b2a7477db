/*
 * Makes the 'ё' spelling on a copy, so the word itself stays unchanged.
 */
#include "analyzer/search/word_result.h"

#include "analyzer/text/letters.h"

namespace analyzer {

TextWord YeVariant(const TextWord& word, int yoAt) {
  TextWord variant;
  if (yoAt != 0) {
    variant = word;
    variant.Set(yoAt, kSmallYo);
  }
  return variant;
}

}  // namespace analyzer
