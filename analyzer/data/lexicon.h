// The dictionary in memory, sized to its file: the entries with their lines in the dictionary
// file, sorted by word for the lookup, and the number of search runs that reached each of them.
#pragma once

#include <cstdint>
#include <vector>

#include "analyzer/data/data_files.h"
#include "analyzer/data/fields.h"
#include "analyzer/text/word_form.h"
#include "common/byte_stream.h"
#include "common/large_pages.h"

namespace analyzer {

struct LexEntry {
  FormWord word;
  char classLetter;  // the first position of the entry's signature; the others are all "."
  Note note;
  int64_t lineNumber;  // the line of the dictionary file it was read from
};

// The entries stand in the order of the file; entry numbers count from 1, and 0 stands for no
// entry. The sort puts the entries into slots by word: of the entries with a form's word and
// class letter, the lookup finds the one in the lowest slot.
struct Lexicon {
  common::LargeVector<LexEntry> entries{1};
  // How many search runs reached each entry; it must never wrap.
  common::LargeVector<int64_t> hits{0};
  // The entry in each slot, from slot 1, once sorted.
  std::vector<int32_t> bySlot{0};

  int Count() const { return static_cast<int>(entries.size()) - 1; }
  const LexEntry& InSlot(int slot) const { return entries[bySlot[slot]]; }
};

// Reads the dictionary file into the lexicon, in the order of the file, with every hit counter
// at 0, unsorted, and tells how the file ended. Lines of blanks and tabs only make no entry; a
// line with fewer than three fields stops the program with a message that names the file `name`.
DataEnd ReadLexicon(common::ByteSource& file, Lexicon& lexicon,
                    std::string_view name = kDictionaryFile);

// Reports the count on the console, sorts the entries and reports that.
void FinishLexicon(Lexicon& lexicon, common::ByteSink& console);

// Puts the entries into their slots in exactly the order of the exchange sort the analyzer has
// always made (for i < j, slots i and j change their entries when word i is greater than word
// j), since the order it leaves equal words in decides which of them the lookup meets first.
// Takes O(n log n).
void SortLexicon(Lexicon& lexicon);

}  // namespace analyzer
