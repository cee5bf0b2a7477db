#include "analyzer/search/word_result.h"

#include "analyzer/text/letters.h"

namespace analyzer {

TextWord WordResult::VariantOf(int run) const {
  TextWord variant;
  if (yoAt_[run] != 0) {
    variant = *word_;
    variant.Set(yoAt_[run], kSmallYo);
  }
  return variant;
}

}  // namespace analyzer
