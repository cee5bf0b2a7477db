// The dictionary in memory: up to 600 entries, sorted by word for the lookup, with each entry's
// line in the dictionary file and the number of search runs that reached it.
#pragma once

#include <cstdint>

#include "byte_stream.h"
#include "word_form.h"

namespace analyzer {

inline constexpr int kLexiconCapacity = 600;

struct LexEntry {
  Word word;
  Signature signature;  // the class letter, then nine dots
  Note note;
  int lineNumber;  // the line of the dictionary file it was read from

  char ClassLetter() const { return signature.At(1); }
};

// Slots count from 1; slot 0 stands for no entry.
struct Lexicon {
  int count = 0;
  LexEntry entries[kLexiconCapacity + 1];
  // Counts runs, so it must never wrap. A counter belongs to its slot.
  int64_t hits[kLexiconCapacity + 1];
};

// Reads the dictionary file into the lexicon, in the order of the file. Lines of blanks and
// tabs only make no entry; a line with fewer than three fields and a 601st entry stop the
// program with a message.
void ReadLexicon(common::ByteSource& file, Lexicon& lexicon);

// Reports the count on the console, sorts the entries and reports that.
void FinishLexicon(Lexicon& lexicon, common::ByteSink& console);

// Exchanges records exactly as the analyzer always has, since the order it leaves equal words
// in decides which of them the lookup meets first.
void SortLexicon(Lexicon& lexicon);

// The slot of the entry with the form's word and class letter, or 0.
int FindEntry(const Lexicon& lexicon, const WordForm& form);

}  // namespace analyzer
