#include "analyzer/search/matcher.h"

namespace analyzer {

namespace {

constexpr std::string_view kUnboundSlots = "....";

}  // namespace

bool SignatureFits(const Signature& pattern, const Signature& signature) {
  for (int k = 1; k <= kSignaturePositions; ++k) {
    const char wanted = SignatureAt(pattern, k);
    if (wanted != '.' && wanted != SignatureAt(signature, k)) return false;
  }
  return true;
}

bool MatchPattern(const WordForm& inputSide, const WordForm& form, Bindings& bindings) {
  if (!SignatureFits(inputSide.signature, form.signature)) return false;

  bindings.slots.Assign(kUnboundSlots);
  bindings.star.Clear();
  const FormWord& pattern = inputSide.word;
  const FormWord& word = form.word;
  const int m = pattern.Length();
  const int n = word.Length();
  int j = 0;
  for (int i = 1; i <= m; ++i) {
    ++j;
    if (j > n) return false;
    const char p = pattern.At(i);
    const char w = word.At(j);
    // A literal match comes before every special meaning.
    if (p == w) continue;
    if (IsSlotCharacter(p)) {
      const int slot = p - '0';
      if (bindings.slots.At(slot) == '.') {
        bindings.slots.Set(slot, w);
      } else if (w != bindings.slots.At(slot)) {
        return false;
      }
    } else if (p == '*') {
      // The star's capture starts at the star's own position and takes what the rest leaves over.
      bindings.star.Assign(word.Sub(i, n - m + 1));
      j += bindings.star.Length() - 1;
    } else {
      return false;
    }
  }
  return j == n;
}

bool BindLoneStar(int star, int m, const FormWord& word, Bindings& bindings) {
  const int n = word.Length();
  // A star at the end needs a character to stand on.
  if (star > n) return false;
  bindings.slots.Assign(kUnboundSlots);
  bindings.star.Clear();
  // A "*" in the word meets the star as a literal, and then the lengths must agree.
  if (word.At(star) == '*') return n == m;
  bindings.star.Assign(word.Sub(star, n - m + 1));
  return true;
}

}  // namespace analyzer
