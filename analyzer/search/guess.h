// Guesses for a word whose search reached no entry, by analogy with the dictionary and the rule
// book. Each rule that matches the word's text form derives a candidate entry, as the search's
// first step would; the word itself, with the text form's class, is a candidate too. A
// candidate counts as far as the dictionary bears it out: the longest ending its word shares
// with an entry of its class, less the letters the rule put there, plus the letters the rule
// took away. That is the longest ending the word shares with a form the rule derives from a
// dictionary entry, so the guess is the lemma of the most alike known form with its ending
// replaced. A candidate must share at least one letter more than the rule put there (a stem
// letter borne out by the dictionary). The best count first, then book order, the word itself
// after every rule; a word and class guessed once is not guessed again. A capitalised word is
// taken for a name: a name stands as it is or with a case ending added, so the candidates whose
// word is no longer than the word's come before every other, each group in that order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analyzer/search/search_setup.h"
#include "analyzer/text/word_form.h"
#include "analyzer/text/word_search.h"

namespace analyzer {

// The most guesses a word is given.
inline constexpr int kMaxGuesses = 3;

// The note of a guessed entry, in place of a dictionary entry's.
inline constexpr std::string_view kGuessNote = "guess";

struct GuessedEntry {
  FormWord word;
  char classLetter;
  int rule;  // the rule that derived it from the word's text form; 0 for the word itself
};

// The guessed entry as a form: its word, and its class letter with every other position free.
WordForm GuessedForm(const GuessedEntry& entry);

// The tables of the guesses, made once from the search tables; they must outlive it.
class GuessTable {
 public:
  // threads: how many may sort its table of entries at once, from 1 (at most 8 do); the table
  // is the same however many.
  GuessTable(const SearchTables& tables, int threads);

  // The guesses for a word's text form, best first, into `out`; how many; wordCase: how its
  // first letter stands in the text. A rule whose output pattern holds neither "*" nor "1", or
  // whose procedure is not ".", guesses nothing (the word's own run has warned of it or stopped).
  // Writes nothing and allocates nothing.
  int Guess(const WordForm& textForm, WordCase wordCase,
            std::span<GuessedEntry, kMaxGuesses> out) const;

  // The longest ending the word shares with an entry of the class letter.
  int SharedEnding(const FormWord& word, char classLetter) const;

 private:
  void SortEntries(int threads);

  const SearchTables& tables_;
  // The entries sorted by class letter, then by their words read from the end.
  std::vector<int32_t> byEnding_;
  // For each rule, the letters at the end of its input and output patterns after their last
  // "*" or slot.
  std::vector<uint8_t> takenAway_;
  std::vector<uint8_t> putThere_;
};

}  // namespace analyzer
