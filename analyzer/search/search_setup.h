// What every search of an analysis is made from: the tables it reads, the counter it counts its
// hits in, and the options it is made with, the same for one search and for several.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "analyzer/data/lexicon.h"
#include "analyzer/data/rule_book.h"
#include "analyzer/search/entry_index.h"
#include "analyzer/search/matcher.h"
#include "analyzer/search/packed_form.h"
#include "analyzer/search/rule_index.h"
#include "common/text_encoding.h"
#include "cp_tools/analyzer.h"

namespace analyzer {

// What every search of an analysis reads and none changes: the lexicon, the rules and their
// indexes, made once. They are also the ways the product's search finds a form's entry and the
// rules that may match it.
struct SearchTables {
  // Builds the indexes over the loaded data.
  SearchTables(const Lexicon& lexicon, const RuleBook& book);
  // Reads indexes made before (a prepared image's) in place, where their TablesFlaw finds nothing.
  SearchTables(const Lexicon& lexicon, const RuleBook& book, const EntryIndex::Tables& entryTables,
               const RuleIndex::Tables& ruleTables);

  // The entry with the form's word and class letter in the lowest slot, or 0.
  int Find(const WordForm& form, const PackedForm& packed) const {
    return entries.Find(lexicon, form, packed);
  }
  // Every rule that matches the form is among these, in book order.
  RuleIndex::Candidates CandidatesFor(const WordForm& form) const {
    return rules.CandidatesFor(form);
  }
  bool Matches(int k, const WordForm& form, const PackedForm& packed, Bindings& bindings) const {
    return rules.Matches(k, form, packed, bindings);
  }

  const Lexicon& lexicon;
  const RuleBook& book;
  EntryIndex entries;
  RuleIndex rules;
};

// The tables over the loaded data. Memory that cannot hold their indexes is the fatal stop 203
// at the console's segment: no file holds them.
std::unique_ptr<SearchTables> MakeSearchTables(const Lexicon& lexicon, const RuleBook& book);

// Where a search counts the entries its runs reach, one count a reach; the consumer owns it.
class HitCounter {
 public:
  virtual void Count(int entry) = 0;

 protected:
  ~HitCounter() = default;
};

class Derivation;
class GuessTable;
class ReachedEntries;
class SharedRunCache;

// One run of the derivation search from a form, with the ways it finds a form's entry and the
// rules to try on it; what it reaches goes into `reached`.
using SearchRun = void (*)(Derivation& search, const WordForm& form, ReachedEntries& reached);

// The run through the indexes of the search tables: the program's own.
void IndexedRun(Derivation& search, const WordForm& form, ReachedEntries& reached);

struct SearchOptions {
  // Debug mode adds the trace lines of repeated hits and misses.
  bool debugMode = false;
  // The encoding the trace and the warnings are written in.
  common::TextEncoding encoding = common::TextEncoding::kCp866;
  // The bytes of the runs each search keeps to give again; 0 keeps none.
  size_t cacheBytes = 0;
  // Where several searches at once keep runs for all of them first, or none; the analysis owns it.
  SharedRunCache* sharedRuns = nullptr;
  // The forms one word's search may search, from 1.
  int64_t maxForms = cp_tools::kDefaultMaxForms;
  SearchRun run = IndexedRun;
  // Where a word whose search reached no entry is given guesses, or none; the analysis owns it.
  const GuessTable* guesses = nullptr;
};

}  // namespace analyzer
