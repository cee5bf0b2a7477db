/*
 * Packs search results into a WordLog's flat arrays and reads them back. Read looks a word up by
 * hash, letters and guessed case; a word already held only has its count raised, while a new one
 * goes to LogWhole, which appends its header, entries and guesses in the order the LoggedWord
 * constructor expects. With a place given, both paths also add a stream line. Into must have set
 * the log before Read is called.
 */
#include "analyzer/outputs/word_log.h"

#include "analyzer/outputs/word_stream.h"

namespace analyzer {

// Each part begins where the ones before it end, so the members must stay declared in this order:
// variants_ needs the size of word_, and guesses_ that of entries_. The spans and views point into
// the log, so they last only until it is changed or cleared.
LoggedWord::LoggedWord(std::span<const int64_t> numbers, std::string_view letters)
    : word_(letters.substr(0, static_cast<size_t>(numbers[kLetters]))),
      hash_(static_cast<uint64_t>(numbers[kHash])),
      count_(numbers[kCount]),
      entryCount_(numbers[kEntries]),
      entries_(numbers.subspan(kHeaderNumbers, static_cast<size_t>(numbers[kEntryNumbers]))),
      variants_(letters.substr(word_.size(), static_cast<size_t>(numbers[kVariantLetters]))),
      guesses_(numbers.subspan(kHeaderNumbers + entries_.size(),
                               kGuessNumbers * static_cast<size_t>(numbers[kGuesses]))),
      guessWords_(letters.substr(word_.size() + variants_.size(),
                                 static_cast<size_t>(numbers[kGuessLetters]))),
      guessedCase_(static_cast<WordCase>(numbers[kGuessedCase])) {}

void WordLogger::Read(const WordResult& result) {
  WordLog& log = *log_;
  ++log.words;
  // The head holds the word's place, which differs at each occurrence, so it is written before the
  // lookup and stays outside the tail that repeats copy.
  if (place_ != nullptr) AppendStreamHead(log.stream, *place_, encoding_);
  const std::string_view word = result.Word().View();
  const uint64_t hash = HashOfWord(word);
  const auto guessedCase = static_cast<int64_t>(result.GuessedCase());
  const uint64_t number = log.slots.Enter(
      hash, log.distinct.size(),
      [&](uint64_t n) {
        const WordLog::Distinct& seen = log.distinct[n];
        const int64_t* const header = log.numbers.data() + seen.numbers;
        const auto length = static_cast<size_t>(header[LoggedWord::kLetters]);
        // Equal hashes don't prove equal words, so the letters and the case are compared too.
        return std::string_view(log.letters).substr(seen.letters, length) == word &&
               header[LoggedWord::kGuessedCase] == guessedCase;
      },
      [&](uint64_t n) {
        return static_cast<uint64_t>(log.numbers[log.distinct[n].numbers + LoggedWord::kHash]);
      });
  // A number below the size is a word already held; a new word gets the size itself, which
  // LogWhole makes valid by appending to distinct.
  if (number < log.distinct.size()) {
    const WordLog::Distinct& seen = log.distinct[number];
    ++log.numbers[seen.numbers + LoggedWord::kCount];
    if (place_ != nullptr) log.stream.AppendOwn(seen.tail, seen.tailLength);
    return;
  }
  LogWhole(result, hash);
}

void WordLogger::LogWhole(const WordResult& result, uint64_t hash) {
  WordLog& log = *log_;
  std::vector<int64_t>& numbers = log.numbers;
  std::string& letters = log.letters;
  const size_t header = numbers.size();
  const std::string_view word = result.Word().View();
  const size_t tail = log.stream.Size();
  // Offsets are kept rather than pointers, as the arrays may move when they grow. The tail's
  // length is set once the line is complete.
  log.distinct.push_back({header, letters.size(), tail, 0});
  // The count starts at 1 for this occurrence; the zeros are filled in below, once the entries and
  // guesses are written. The order must match LoggedWord::Header.
  numbers.insert(numbers.end(), {static_cast<int64_t>(hash), 1, static_cast<int64_t>(word.size()),
                                 0, 0, 0, 0, 0, static_cast<int64_t>(result.GuessedCase())});
  letters.append(word);
  // The stream line's tail is made as the entries are logged.
  const bool makesTail = place_ != nullptr;
  if (makesTail) AppendStreamWord(log.stream, word);
  int64_t entries = 0;
  const size_t variantsBegin = letters.size();
  result.ForEachEntry([&](int entry, const TextWord& variant, std::span<const int32_t> rules) {
    if (makesTail) {
      AppendStreamEntry(log.stream, entries == 0, lexicon_.entries[static_cast<size_t>(entry)],
                        variant.View(), rules);
    }
    ++entries;
    numbers.insert(numbers.end(), {entry, static_cast<int64_t>(variant.Length()),
                                   static_cast<int64_t>(rules.size())});
    numbers.insert(numbers.end(), rules.begin(), rules.end());
    letters.append(variant.View());
  });
  numbers[header + LoggedWord::kEntries] = entries;
  // Counts the numbers after the header so far, so it must be taken before any guess is added: one
  // entry with two rules gives 3 + 2 = 5.
  numbers[header + LoggedWord::kEntryNumbers] =
      static_cast<int64_t>(numbers.size() - header - LoggedWord::kHeaderNumbers);
  numbers[header + LoggedWord::kVariantLetters] =
      static_cast<int64_t>(letters.size() - variantsBegin);
  const size_t guessWordsBegin = letters.size();
  // A guess opens the line's list only when no entry was written before it.
  bool firstInLine = entries == 0;
  for (const GuessedEntry& guess : result.Guesses()) {
    if (makesTail) AppendStreamGuess(log.stream, firstInLine, guess);
    firstInLine = false;
    numbers.insert(numbers.end(), {static_cast<unsigned char>(guess.classLetter),
                                   guess.word.Length(), guess.rule});
    letters.append(guess.word.View());
  }
  numbers[header + LoggedWord::kGuesses] = static_cast<int64_t>(result.Guesses().size());
  numbers[header + LoggedWord::kGuessLetters] =
      static_cast<int64_t>(letters.size() - guessWordsBegin);
  if (makesTail) AppendStreamEnd(log.stream);
  // Covers everything from the word to the line's end; without a place nothing was appended and it
  // is 0.
  log.distinct.back().tailLength = log.stream.Size() - tail;
}

}  // namespace analyzer
