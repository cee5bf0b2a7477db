// What the outputs that read the words' results need of each word, kept as plain numbers and
// bytes for the words of a stretch (or of a batch of words), read out on the thread that writes the
// outputs. A word is logged whole only the first time the log holds it; after that, only counted,
// its stream line's tail copied from its first. A word guessed for a capital and for a small first
// letter is two words of the log, as their guesses may differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/outputs/spelled_text.h"
#include "analyzer/outputs/word_slots.h"
#include "analyzer/search/word_result.h"
#include "analyzer/text/word_search.h"
#include "common/text_encoding.h"

namespace analyzer {

// Each distinct word, in the order first logged: a header of kHeaderNumbers numbers (its hash,
// how many times it was logged, the length of its letters, its entries, the numbers of the
// entries and the letters of their variants, its guesses and their letters, the case they were
// made for), then for each entry
// its number, its variant's length, its rules' count and the rules, then for each guess its class
// letter, its word's length and its rule (0 for the word itself). The letters: the word's, then
// each entry's variant, then each guess's word.
// Where the stream is asked for, its lines for every word logged, in order, made by the search
// that searched them.
struct WordLog {
  std::vector<int64_t> numbers;
  std::string letters;
  TextBuffer stream;
  int64_t words = 0;  // every word logged

  // Where each distinct word's numbers and letters begin, and the tail of its stream line, so
  // that the logger finds a word again.
  struct Distinct {
    size_t numbers;
    size_t letters;
    size_t tail;
    size_t tailLength;
  };
  std::vector<Distinct> distinct;
  WordSlots slots{256};

  void Clear() {
    numbers.clear();
    letters.clear();
    stream.Clear();
    words = 0;
    distinct.clear();
    slots.Clear();
  }
};

// One distinct word as the log gives it back.
class LoggedWord {
 public:
  static constexpr size_t kHeaderNumbers = 9;
  enum Header : size_t {
    kHash,
    kCount,
    kLetters,
    kEntries,
    kEntryNumbers,
    kVariantLetters,
    kGuesses,
    kGuessLetters,
    kGuessedCase
  };
  static constexpr size_t kGuessNumbers = 3;

  // Reads the word at the start of the numbers and the letters; Numbers() and Letters() tell how
  // many of them are its.
  LoggedWord(std::span<const int64_t> numbers, std::string_view letters);

  // The word as its header line writes it, in CP866, and its hash.
  std::string_view Word() const { return word_; }
  uint64_t Hash() const { return hash_; }
  // How many words of the log it stands for.
  int64_t Count() const { return count_; }
  bool ReachedAny() const { return entryCount_ != 0; }
  // The case its guesses were made for; small for a word without guesses.
  WordCase GuessedCase() const { return guessedCase_; }

  // Calls each(entry, variant, rules) for every distinct entry the word reached, in the order first
  // reached: the variant's letters in CP866, empty for the word's own run.
  template <typename Each>
  void ForEachEntry(Each each) const {
    std::span<const int64_t> numbers = entries_;
    std::string_view variants = variants_;
    for (int64_t i = 0; i < entryCount_; ++i) {
      const auto variantLength = static_cast<size_t>(numbers[1]);
      const auto ruleCount = static_cast<size_t>(numbers[2]);
      each(static_cast<int>(numbers[0]), variants.substr(0, variantLength),
           numbers.subspan(3, ruleCount));
      numbers = numbers.subspan(3 + ruleCount);
      variants.remove_prefix(variantLength);
    }
  }

  // Calls each(guess) for every guess of the word, best first; the guess's word is in CP866.
  template <typename Each>
  void ForEachGuess(Each each) const {
    std::string_view words = guessWords_;
    for (size_t at = 0; at < guesses_.size(); at += kGuessNumbers) {
      const auto length = static_cast<size_t>(guesses_[at + 1]);
      each(Guess{words.substr(0, length), static_cast<char>(guesses_[at]),
                 static_cast<int>(guesses_[at + 2])});
      words.remove_prefix(length);
    }
  }
  struct Guess {
    std::string_view word;
    char classLetter;
    int rule;  // 0 for the word itself
  };

  size_t Numbers() const { return kHeaderNumbers + entries_.size() + guesses_.size(); }
  size_t Letters() const { return word_.size() + variants_.size() + guessWords_.size(); }
  // The numbers and the letters that are its, to be kept beyond the log: its header stands
  // right before its entries, and its letters begin with the word's.
  std::span<const int64_t> OwnNumbers() const {
    return {entries_.data() - kHeaderNumbers, Numbers()};
  }
  std::string_view OwnLetters() const { return {word_.data(), Letters()}; }

 private:
  std::string_view word_;
  uint64_t hash_;
  int64_t count_;
  int64_t entryCount_;
  std::span<const int64_t> entries_;
  std::string_view variants_;
  std::span<const int64_t> guesses_;
  std::string_view guessWords_;
  WordCase guessedCase_;
};

// Calls each(word) for every distinct word in the log, in the order first logged.
template <typename Each>
void ForEachLoggedWord(const WordLog& log, Each each) {
  std::span<const int64_t> numbers = log.numbers;
  std::string_view letters = log.letters;
  while (!numbers.empty()) {
    const LoggedWord word(numbers, letters);
    each(word);
    numbers = numbers.subspan(word.Numbers());
    letters.remove_prefix(word.Letters());
  }
}

// Logs each word's result as the search gives it, into the log it was last pointed to; with a
// place, where the word stands in the text, makes its line of the stream too (the place's
// letters as a text in the encoding holds them).
class WordLogger final : public WordResultReader {
 public:
  WordLogger(const TextPlace* place, common::TextEncoding encoding, const Lexicon& lexicon)
      : place_(place), encoding_(encoding), lexicon_(lexicon) {}

  void Into(WordLog& log) { log_ = &log; }
  void Read(const WordResult& result) override;

 private:
  void LogWhole(const WordResult& result, uint64_t hash);

  const TextPlace* const place_;
  const common::TextEncoding encoding_;
  const Lexicon& lexicon_;
  WordLog* log_ = nullptr;
};

}  // namespace analyzer
