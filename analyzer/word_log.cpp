/*
 * Packs a word's result into flat numbers and letters and cuts it out again. The writer and the
 * constructor must agree on the layout, since nothing but the header's lengths separates one word
 * from the next.
 */
#include "word_log.h"

#include "word_stream.h"

namespace analyzer {

LoggedWord::LoggedWord(std::span<const int64_t> numbers, std::string_view letters)
    : word_(letters.substr(0, static_cast<size_t>(numbers[0]))),
      entryCount_(numbers[1]),
      entries_(numbers.subspan(kHeaderNumbers, static_cast<size_t>(numbers[2]))),
      variants_(letters.substr(word_.size(), static_cast<size_t>(numbers[3]))) {}

// A 5-letter word that reached one entry by 2 rules through a variant logs the header 5, 1, 5, 5,
// then the entry, 5, 2 and both rules. The header goes in with zeros and is filled in by index at
// the end, because the totals are known only then and the vector may have moved.
void WordLogger::Read(const WordResult& result) {
  if (place_ != nullptr) AppendStreamLine(log_->stream, result, *place_, utf8Text_, lexicon_);
  std::vector<int64_t>& numbers = log_->numbers;
  std::string& letters = log_->letters;
  const size_t header = numbers.size();
  const std::string_view word = result.Word().View();
  numbers.insert(numbers.end(), {static_cast<int64_t>(word.size()), 0, 0, 0});
  letters.append(word);
  int64_t entries = 0;
  const size_t variantsBegin = letters.size();
  result.ForEachEntry([&](int entry, const TextWord& variant, std::span<const int32_t> rules) {
    ++entries;
    numbers.insert(numbers.end(), {entry, static_cast<int64_t>(variant.Length()),
                                   static_cast<int64_t>(rules.size())});
    numbers.insert(numbers.end(), rules.begin(), rules.end());
    letters.append(variant.View());
  });
  numbers[header + 1] = entries;
  numbers[header + 2] = static_cast<int64_t>(numbers.size() - header - LoggedWord::kHeaderNumbers);
  numbers[header + 3] = static_cast<int64_t>(letters.size() - variantsBegin);
}

}  // namespace analyzer
