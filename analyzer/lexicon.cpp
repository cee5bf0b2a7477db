/*
 * Loads the dictionary, sorts it by word and looks words up by halving. ReadLexicon, FinishLexicon
 * and FindEntry must run in that order, as halving misses words in unsorted entries. Equal words
 * end up side by side and are told apart by class letter.
 */
#include "lexicon.h"

#include <string>
#include <utility>

#include "fields.h"
#include "stops.h"
#include "text_output.h"

namespace analyzer {

namespace {

constexpr std::string_view kBlankSignature = "..........";

std::string LineMessage(int lineNumber) {
  return "slovarh.txt: stroka " + std::to_string(lineNumber) + " - net 3 polej !!!";
}

}  // namespace

void ReadLexicon(common::ByteSource& file, Lexicon& lexicon) {
  DataLines lines(file, 3);
  lexicon.count = 0;
  while (lines.Next()) {
    // Checked before the slot is taken: a 601st data line stops here even when it also lacks
    // fields.
    if (lexicon.count == kLexiconCapacity) common::OrderlyStop("slovarh.txt: bol`she 600 slov !!!");
    if (lines.FieldCount() < 3) common::OrderlyStop(LineMessage(lines.Number()));

    const int slot = ++lexicon.count;
    LexEntry& entry = lexicon.entries[slot];
    entry.word.Assign(lines.Text(1));
    entry.signature.Assign(kBlankSignature);
    entry.signature.Set(1, lines.Text(2).front());
    entry.note.Assign(lines.From(3));
    entry.lineNumber = lines.Number();
    lexicon.hits[slot] = 0;
  }
}

void FinishLexicon(Lexicon& lexicon, common::ByteSink& console) {
  console.Write("n_slov=");
  common::PutInt(console, lexicon.count);
  common::PutLineEnd(console);
  SortLexicon(lexicon);
  common::PutLine(console, "Otsortir. slovarh.");
}

void SortLexicon(Lexicon& lexicon) {
  for (int i = 1; i < lexicon.count; ++i) {
    for (int j = i + 1; j <= lexicon.count; ++j) {
      // Equal words are not swapped with each other, yet a swap with a smaller word can reverse
      // them: b1, b2, a becomes a, b2, b1.
      if (Compare(lexicon.entries[i].word, lexicon.entries[j].word) > 0) {
        std::swap(lexicon.entries[i], lexicon.entries[j]);
      }
    }
  }
}

int FindEntry(const Lexicon& lexicon, const WordForm& form) {
  if (lexicon.count == 0) return 0;
  // Halving to the first slot whose word is not smaller than the form's word.
  int lo = 0;
  // The halving never compares this last slot: when the other words are all smaller, hi stays here
  // and the scan below tests it for equality.
  int hi = lexicon.count;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (Compare(lexicon.entries[mid].word, form.word) >= 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const char classLetter = form.signature.At(1);
  for (int slot = hi; slot <= lexicon.count && lexicon.entries[slot].word == form.word; ++slot) {
    if (lexicon.entries[slot].ClassLetter() == classLetter) return slot;
  }
  return 0;
}

}  // namespace analyzer
