// What the outputs that read the words' results need of each word, kept as plain numbers and
// bytes: for one word at a time, or for every word of a stretch, read out in the text's order on
// the thread that writes the outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon.h"
#include "word_analysis.h"
#include "word_result.h"

namespace analyzer {

// Each word: a header of kHeaderNumbers numbers (the length of the header's letters, the
// entries, the numbers of the entries and the letters of their variants), then for each entry its
// number, its variant's length, its rules' count and the rules. The letters: the header's, then
// each entry's variant. Where the stream is asked for, its lines for the words, made by the search
// that searched them.
struct WordLog {
  std::vector<int64_t> numbers;
  std::string letters;
  std::string stream;

  void Clear() {
    numbers.clear();
    letters.clear();
    stream.clear();
  }
};

// One word as the log gives it back.
class LoggedWord {
 public:
  static constexpr size_t kHeaderNumbers = 4;

  // Reads the word at the start of the numbers and the letters; Numbers() and Letters() tell how
  // many of them are its.
  LoggedWord(std::span<const int64_t> numbers, std::string_view letters);

  // The word as its header line writes it, in CP866.
  std::string_view Word() const { return word_; }
  bool ReachedAny() const { return entryCount_ != 0; }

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

  size_t Numbers() const { return kHeaderNumbers + entries_.size(); }
  size_t Letters() const { return word_.size() + variants_.size(); }

 private:
  std::string_view word_;
  int64_t entryCount_;
  std::span<const int64_t> entries_;
  std::string_view variants_;
};

// Calls each(word) for every word in the log, in the order logged.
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
// place, where the word stands in the text, makes its line of the stream too (utf8Text: the text
// is UTF-8, else CP866).
class WordLogger final : public WordResultReader {
 public:
  WordLogger(const TextPlace* place, bool utf8Text, const Lexicon& lexicon)
      : place_(place), utf8Text_(utf8Text), lexicon_(lexicon) {}

  void Into(WordLog& log) { log_ = &log; }
  void Read(const WordResult& result) override;

 private:
  const TextPlace* const place_;
  const bool utf8Text_;
  const Lexicon& lexicon_;
  WordLog* log_ = nullptr;
};

}  // namespace analyzer
