#include "word_log.h"

namespace analyzer {

LoggedWord::LoggedWord(std::span<const int64_t> numbers, std::string_view letters)
    : offset_(numbers[0]),
      word_(letters.substr(0, static_cast<size_t>(numbers[1]))),
      text_(letters.substr(word_.size(), static_cast<size_t>(numbers[2]))),
      entryCount_(numbers[3]),
      entries_(numbers.subspan(kHeaderNumbers, static_cast<size_t>(numbers[4]))),
      variants_(letters.substr(word_.size() + text_.size(), static_cast<size_t>(numbers[5]))) {}

void WordLogger::Read(const WordResult& result) {
  std::vector<int64_t>& numbers = log_->numbers;
  std::string& letters = log_->letters;
  const size_t header = numbers.size();
  const std::string_view word = result.Word().View();
  const std::string_view text = place_ != nullptr ? std::string_view(place_->letters) : "";
  numbers.insert(numbers.end(),
                 {place_ != nullptr ? place_->offset : 0, static_cast<int64_t>(word.size()),
                  static_cast<int64_t>(text.size()), 0, 0, 0});
  letters.append(word).append(text);
  int64_t entries = 0;
  const size_t variantsBegin = letters.size();
  result.ForEachEntry([&](int entry, const TextWord& variant, std::span<const int32_t> rules) {
    ++entries;
    numbers.insert(numbers.end(), {entry, static_cast<int64_t>(variant.Length()),
                                   static_cast<int64_t>(rules.size())});
    numbers.insert(numbers.end(), rules.begin(), rules.end());
    letters.append(variant.View());
  });
  numbers[header + 3] = entries;
  numbers[header + 4] = static_cast<int64_t>(numbers.size() - header - LoggedWord::kHeaderNumbers);
  numbers[header + 5] = static_cast<int64_t>(letters.size() - variantsBegin);
}

}  // namespace analyzer
