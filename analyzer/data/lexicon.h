// The dictionary in memory, sized to its file: the entries with their lines in the dictionary
// file, sorted by word for the lookup, and the number of search runs that reached each of them.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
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
  char unused[3] = {};  // zero, so that an entry has no padding and its bytes are its fields
  int64_t lineNumber;   // the line of the dictionary file it was read from
};
// An entry is read in place from a prepared image: its bytes are exactly its fields.
static_assert(sizeof(LexEntry) == 64 && std::has_unique_object_representations_v<LexEntry>);

// The entries stand in the order of the file; entry numbers count from 1, and 0 stands for no
// entry. The sort puts the entries into slots by word: of the entries with a form's word and
// class letter, the lookup finds the one in the lowest slot.
//
// The entries and their slots are read where they lie: in the lexicon's own storage, which
// ReadLexicon and SortLexicon fill, or in memory held elsewhere (a prepared image) that outlives
// the lexicon. The hit counters are always its own.
struct Lexicon {
  // No entries, with entry 0 in its own storage, ready to be read into.
  Lexicon();
  // Over entries (entry 0 first) and their slots (slot 0 first) held elsewhere, every counter 0.
  Lexicon(std::span<const LexEntry> entries, std::span<const int32_t> bySlot);
  // The views would outlive the storage of a copy.
  Lexicon(const Lexicon&) = delete;
  Lexicon& operator=(const Lexicon&) = delete;

  std::span<const LexEntry> entries;
  // The entry in each slot, from slot 1, once sorted.
  std::span<const int32_t> bySlot;
  // How many search runs reached each entry; it must never wrap.
  common::LargeVector<int64_t> hits{0};

  // The storage that ReadLexicon and SortLexicon fill and the views then show; empty for a
  // lexicon over memory held elsewhere.
  common::LargeVector<LexEntry> readEntries;
  std::vector<int32_t> sortedSlots;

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

// What FinishLexicon writes on the console, for a lexicon sorted before (a prepared image's).
void ReportSortedLexicon(const Lexicon& lexicon, common::ByteSink& console);

// Puts the entries into their slots in exactly the order of the exchange sort the analyzer has
// always made (for i < j, slots i and j change their entries when word i is greater than word
// j), since the order it leaves equal words in decides which of them the lookup meets first.
// Takes O(n log n).
void SortLexicon(Lexicon& lexicon);

// Whether the entries from `from` (at least 1) up to `to` each hold a word and a note within
// their capacity and a line above the one before: what the search and the outputs assume of
// the entries of a lexicon held elsewhere. Reads each entry once, without a branch.
bool EntriesFit(std::span<const LexEntry> entries, size_t from, size_t to);

// What keeps entries and slots held elsewhere, whose entries EntriesFit passes, from being a
// sorted lexicon that the search can read without leaving its tables, or empty when nothing
// does: entry 0 must be empty, slot 0 hold 0 and every other slot an entry.
std::string LexiconFlaw(std::span<const LexEntry> entries, std::span<const int32_t> bySlot);

}  // namespace analyzer
