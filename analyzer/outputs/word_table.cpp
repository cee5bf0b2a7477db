#include "analyzer/outputs/word_table.h"

#include <algorithm>
#include <cstring>

#include "analyzer/outputs/spelled_text.h"

namespace analyzer {

WordTable::WordTable(const Lexicon& lexicon, Keeps keeps)
    : lexicon_(lexicon), keeps_(keeps), slots_(keeps != Keeps::kNone ? 1024 : 2) {}

void WordTable::Count(const WordLog& log, uint64_t logNumber) {
  const bool tabulates = keeps_ != Keeps::kNone;
  if (tabulates) PrefetchFor(log);
  uint64_t place = 0;
  ForEachLoggedWord(log, [&](const LoggedWord& word) {
    words_ += word.Count();
    if (word.ReachedAny()) found_ += word.Count();
    if (tabulates && Tabulate(word, {logNumber, place})) newWords_.push_back(word);
    ++place;
  });
  if (keeps_ == Keeps::kEntries) {
    KeepEntries();
  } else {
    MakeRows();
  }
  newWords_.clear();
}

std::string_view WordTable::LettersOf(size_t word) const {
  return LettersAt(met_[word].record);
}

int64_t WordTable::CountOf(size_t word) const {
  return CountAt(met_[word].record);
}

std::string_view WordTable::RowsOf(size_t word) const {
  const size_t begin = word == 0 ? 0 : rowsEnd_[word - 1];
  return rows_.View().substr(begin, rowsEnd_[word] - begin);
}

LoggedWord WordTable::LoggedOf(size_t word) const {
  const KeptAt& at = keptAt_[word];
  return LoggedWord(std::span(keptNumbers_).subspan(at.numbers),
                    std::string_view(keptLetters_).substr(at.letters));
}

void WordTable::MakeRows() {
  // The rows of the words new to the table are made once all their entries are asked for.
  for (const LoggedWord& word : newWords_) {
    word.ForEachEntry([this](int e, std::string_view, std::span<const int64_t>) {
      const LexEntry& entry = lexicon_.entries[static_cast<size_t>(e)];
      PrefetchAt(&entry);
      PrefetchAt(reinterpret_cast<const char*>(&entry + 1) - 1);
    });
  }
  for (const LoggedWord& word : newWords_) {
    AppendRows(word);
    rowsEnd_.push_back(rows_.Size());
  }
}

void WordTable::KeepEntries() {
  for (const LoggedWord& word : newWords_) {
    keptAt_.push_back({keptNumbers_.size(), keptLetters_.size()});
    const std::span<const int64_t> numbers = word.OwnNumbers();
    keptNumbers_.insert(keptNumbers_.end(), numbers.begin(), numbers.end());
    keptLetters_.append(word.OwnLetters());
  }
}

std::string_view WordTable::LettersAt(size_t record) const {
  const std::string_view records = records_.View();
  return records.substr(record + kRecordHeader,
                        static_cast<unsigned char>(records[record + kCountBytes]));
}

int64_t WordTable::CountAt(size_t record) const {
  int64_t count;
  std::memcpy(&count, records_.View().data() + record, sizeof count);
  return count;
}

void WordTable::PrefetchFor(const WordLog& log) const {
  ForEachLoggedWord(log, [this](const LoggedWord& word) { slots_.Prefetch(word.Hash()); });
  ForEachLoggedWord(log, [this](const LoggedWord& word) {
    slots_.WithLikelyValue(
        word.Hash(), [this](uint64_t record) { PrefetchAt(records_.View().data() + record); });
  });
}

bool WordTable::Tabulate(const LoggedWord& word, Appearance first) {
  const std::string_view letters = word.Word();
  const size_t added = records_.Size();
  const uint64_t record = slots_.Enter(
      word.Hash(), added, [&](uint64_t at) { return LettersAt(at) == letters; },
      [&](uint64_t at) { return HashOfWord(LettersAt(at)); });
  if (record != added) {
    const int64_t count = CountAt(record) + word.Count();
    std::memcpy(records_.At(record), &count, sizeof count);
    return false;
  }
  char* at = records_.Room(kRecordHeader + letters.size());
  const int64_t count = word.Count();
  std::memcpy(at, &count, sizeof count);
  at[kCountBytes] = static_cast<char>(letters.size());
  records_.EndAt(Put(at + kRecordHeader, letters));
  met_.push_back({added, first});
  return true;
}

void WordTable::AppendRow(std::string_view letters, const RowCells& cells, std::string_view variant,
                          std::span<const int64_t> rules) {
  // Six tabs, the line's number and its end.
  char* at = rows_.Room(6 + kMostNumberBytes + 1 +
                        kMostSpelledBytes * (letters.size() + cells.entry.size() + 1 +
                                             cells.note.size() + variant.size()) +
                        (kMostNumberBytes + 1) * rules.size());
  at = PutSpelled(at, letters, kCellSpellings);
  for (const std::string_view cell : {cells.entry, {&cells.classLetter, 1}, cells.note}) {
    *at++ = '\t';
    at = PutSpelled(at, cell, kCellSpellings);
  }
  *at++ = '\t';
  at = PutNumber(at, cells.line);
  *at++ = '\t';
  at = PutSpelled(at, variant, kCellSpellings);
  *at++ = '\t';
  for (size_t i = 0; i < rules.size(); ++i) {
    if (i != 0) *at++ = ' ';
    at = PutNumber(at, rules[i]);
  }
  *at++ = '\n';
  rows_.EndAt(at);
}

void WordTable::AppendRows(const LoggedWord& word) {
  const std::string_view letters = word.Word();
  const size_t begin = rows_.Size();
  word.ForEachEntry([&](int e, std::string_view variant, std::span<const int64_t> rules) {
    const LexEntry& entry = lexicon_.entries[static_cast<size_t>(e)];
    AppendRow(letters, {entry.word.View(), entry.classLetter, entry.note.View(), entry.lineNumber},
              variant, rules);
  });
  word.ForEachGuess([&](const LoggedWord::Guess& guess) {
    const int64_t rule = guess.rule;
    AppendRow(letters, {guess.word, guess.classLetter, kGuessNote, 0}, {},
              std::span(&rule, guess.rule != 0 ? 1 : 0));
  });
  if (rows_.Size() == begin) {
    constexpr std::string_view kNoEntry = "\t\t\t\t\t\t\n";
    char* const at = rows_.Room(kMostSpelledBytes * letters.size() + kNoEntry.size());
    rows_.EndAt(Put(PutSpelled(at, letters, kCellSpellings), kNoEntry));
  }
}

namespace {

// A merged word with where it first appeared, to be put in the text's order.
struct FirstMet {
  WordTable::Appearance first;
  MergedWord word;
};

std::vector<MergedWord> InOrderOfFirstAppearance(std::vector<FirstMet>& met) {
  std::sort(met.begin(), met.end(),
            [](const FirstMet& a, const FirstMet& b) { return a.first < b.first; });
  std::vector<MergedWord> merged;
  merged.reserve(met.size());
  for (const FirstMet& word : met) merged.push_back(word.word);
  return merged;
}

// One table's words are in the order of their first appearance already.
std::vector<MergedWord> InTableOrder(const WordTable& table) {
  std::vector<MergedWord> merged;
  merged.reserve(table.Distinct());
  for (size_t word = 0; word < table.Distinct(); ++word) {
    merged.push_back({&table, word, table.CountOf(word)});
  }
  return merged;
}

}  // namespace

std::vector<MergedWord> MergeTables(std::span<const WordTable* const> tables) {
  if (tables.size() == 1) return InTableOrder(*tables.front());
  std::vector<FirstMet> met;
  WordSlots slots(1024);
  const auto lettersOf = [&met](uint64_t n) {
    return met[n].word.table->LettersOf(met[n].word.word);
  };
  for (const WordTable* const table : tables) {
    for (size_t word = 0; word < table->Distinct(); ++word) {
      const std::string_view letters = table->LettersOf(word);
      const WordTable::Appearance first = table->FirstOf(word);
      const uint64_t n = slots.Enter(
          HashOfWord(letters), met.size(), [&](uint64_t at) { return lettersOf(at) == letters; },
          [&](uint64_t at) { return HashOfWord(lettersOf(at)); });
      if (n == met.size()) {
        met.push_back({first, {table, word, table->CountOf(word)}});
        continue;
      }
      FirstMet& seen = met[n];
      seen.word.count += table->CountOf(word);
      // Every table has the same rows for a word: those of its earliest appearance are kept.
      if (first < seen.first) {
        seen.first = first;
        seen.word.table = table;
        seen.word.word = word;
      }
    }
  }
  return InOrderOfFirstAppearance(met);
}

}  // namespace analyzer
