/*
 * Counts distinct words, each with its first appearance, and keeps either their finished rows or
 * their logged entries. Tabulate finds or adds a word's record in records_ through slots_, whose
 * values are byte offsets there, and lists in toKeep_ the words whose rows or entries KeepNewWords
 * has to store. A ShardedWordTable splits the words by hash over locked WordTables, so that
 * several Counters can fill them at once. MergeTables lists the words of the tables it is given,
 * and two sorts put such a list in order.
 */
#include "analyzer/outputs/word_table.h"

#include <algorithm>
#include <cstring>

#include "analyzer/outputs/spelled_text.h"

namespace analyzer {

WordTable::WordTable(const Lexicon& lexicon, Keeps keeps)
    : lexicon_(lexicon), keeps_(keeps), slots_(keeps != Keeps::kNone ? 1024 : 2) {}

void WordTable::Count(const WordLog& log, uint64_t logNumber) {
  ForEachLoggedWord(log, [this](const LoggedWord& word) {
    words_ += word.Count();
    if (word.ReachedAny()) found_ += word.Count();
  });
  CountWords(
      [&log](auto each) {
        uint64_t place = 0;
        ForEachLoggedWord(log, [&](const LoggedWord& word) { each(word, place++); });
      },
      logNumber);
}

int64_t WordTable::CountOf(size_t word) const {
  int64_t count;
  // Records follow one another with no padding, so their numbers may be unaligned and are copied
  // out rather than read through a cast pointer.
  std::memcpy(&count, records_.View().data() + recordAt_[word], sizeof count);
  return count;
}

WordTable::Appearance WordTable::FirstOf(size_t word) const {
  Appearance first;
  std::memcpy(&first, records_.View().data() + recordAt_[word] + kFirstAt, sizeof first);
  return first;
}

WordCase WordTable::GuessedCaseOf(size_t word) const {
  return static_cast<WordCase>(records_.View()[recordAt_[word] + kCaseAt]);
}

std::string_view WordTable::RowsOf(size_t word) const {
  const RowsAt& at = rowsAt_[word];
  return rows_.View().substr(at.begin, at.end - at.begin);
}

LoggedWord WordTable::LoggedOf(size_t word) const {
  // Only the beginnings are kept, so both views run on past the word to the end of the arrays.
  // Keeping further words may move the arrays and end the views.
  const KeptAt& at = keptAt_[word];
  return LoggedWord(std::span(keptNumbers_).subspan(at.numbers),
                    std::string_view(keptLetters_).substr(at.letters));
}

void WordTable::PrefetchSlot(const LoggedWord& word) const {
  slots_.Prefetch(word.Hash());
}

void WordTable::PrefetchRecord(const LoggedWord& word) const {
  slots_.WithLikelyValue(word.Hash(),
                         [this](uint64_t record) { PrefetchAt(records_.View().data() + record); });
}

std::string_view WordTable::LettersAt(size_t record) const {
  const std::string_view records = records_.View();
  return records.substr(record + kRecordHeader,
                        static_cast<unsigned char>(records[record + kRecordHeader - 1]));
}

void WordTable::Tabulate(const LoggedWord& word, Appearance first) {
  const std::string_view letters = word.Word();
  // A new word's value is the offset at which its record is about to be written. With 90 bytes in
  // records_, Enter returns 90 for a new word and a smaller offset for one already there, so
  // comparing with added tells them apart. Nothing may be appended to records_ between here and
  // Room.
  const size_t added = records_.Size();
  const uint64_t record = slots_.Enter(
      word.Hash(), added, [&](uint64_t at) { return LettersAt(at) == letters; },
      [&](uint64_t at) { return HashOfWord(LettersAt(at)); });
  if (record != added) {
    char* const at = records_.At(record);
    int64_t count;
    std::memcpy(&count, at, sizeof count);
    count += word.Count();
    std::memcpy(at, &count, sizeof count);
    Appearance seen;
    std::memcpy(&seen, at + kFirstAt, sizeof seen);
    // Counters may reach a shard in any order: log 3 can come after log 5, and then its appearance
    // replaces the one kept.
    if (first < seen) {
      std::memcpy(at + kFirstAt, &first, sizeof first);
      // The word guessed for the other case in an earlier stretch, counted later.
      const auto guessedCase = static_cast<char>(word.GuessedCase());
      if (at[kCaseAt] != guessedCase) {
        at[kCaseAt] = guessedCase;
        uint64_t number;
        std::memcpy(&number, at + kNumberAt, sizeof number);
        // Goes in again under its old number, so that what is made from this appearance takes over
        // in rowsAt_ or keptAt_; the earlier rows or entries stay stored, but nothing leads to
        // them.
        toKeep_.push_back({word, number});
      }
    }
    return;
  }
  char* at = records_.Room(kRecordHeader + letters.size());
  const int64_t count = word.Count();
  const uint64_t number = recordAt_.size();
  std::memcpy(at, &count, sizeof count);
  std::memcpy(at + kFirstAt, &first, sizeof first);
  std::memcpy(at + kNumberAt, &number, sizeof number);
  at[kCaseAt] = static_cast<char>(word.GuessedCase());
  at[kRecordHeader - 1] = static_cast<char>(letters.size());
  records_.EndAt(Put(at + kRecordHeader, letters));
  recordAt_.push_back(added);
  toKeep_.push_back({word, number});
}

void WordTable::KeepNewWords() {
  if (keeps_ == Keeps::kEntries) {
    KeepEntries();
  } else {
    MakeRows();
  }
  toKeep_.clear();
}

void WordTable::MakeRows() {
  rowsAt_.resize(Distinct());
  // The rows are made once all their words' entries are asked for.
  for (const auto& [word, number] : toKeep_) {
    word.ForEachEntry([this](int e, std::string_view, std::span<const int64_t>) {
      const LexEntry& entry = lexicon_.entries[static_cast<size_t>(e)];
      PrefetchAt(&entry);
      // An entry may lie across two cache lines, so its last byte is asked for as well.
      PrefetchAt(reinterpret_cast<const char*>(&entry + 1) - 1);
    });
  }
  for (const auto& [word, number] : toKeep_) {
    const size_t begin = rows_.Size();
    AppendRows(word);
    rowsAt_[number] = {begin, rows_.Size()};
  }
}

void WordTable::KeepEntries() {
  keptAt_.resize(Distinct());
  for (const auto& [word, number] : toKeep_) {
    keptAt_[number] = {keptNumbers_.size(), keptLetters_.size()};
    const std::span<const int64_t> numbers = word.OwnNumbers();
    keptNumbers_.insert(keptNumbers_.end(), numbers.begin(), numbers.end());
    keptLetters_.append(word.OwnLetters());
  }
}

// Makes the columns from word to rules. The count is left out because it can go on growing after
// the row is made; WriteTable puts it in front.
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

ShardedWordTable::ShardedWordTable(const Lexicon& lexicon, WordTable::Keeps keeps) : keeps_(keeps) {
  shards_.reserve(kShards);
  for (size_t shard = 0; shard < kShards; ++shard) {
    shards_.push_back(std::make_unique<Shard>(lexicon, keeps));
  }
}

std::vector<const WordTable*> ShardedWordTable::Tables() const {
  std::vector<const WordTable*> tables;
  for (const auto& shard : shards_) tables.push_back(&shard->table);
  return tables;
}

// The totals belong to this counter and are added up without a lock; the shards are shared, and
// each is locked while its words are counted.
void ShardedWordTable::Counter::Count(const WordLog& log, uint64_t logNumber) {
  logged_.clear();
  ForEachLoggedWord(log, [this](const LoggedWord& word) {
    words_ += word.Count();
    if (word.ReachedAny()) found_ += word.Count();
    logged_.push_back(word);
  });
  if (table_.keeps_ == WordTable::Keeps::kNone) return;
  SortIntoShards();
  shardsLeft_.clear();
  for (size_t shard = 0; shard < kShards; ++shard) {
    if (shardBegin_[shard] != shardBegin_[shard + 1]) shardsLeft_.push_back(shard);
  }
  // The shards free now first; where every one left is held, the first of them as soon as its
  // holder lets it go.
  while (!shardsLeft_.empty()) {
    size_t held = 0;
    for (const size_t shard : shardsLeft_) {
      std::unique_lock lock(table_.shards_[shard]->lock, std::try_to_lock);
      if (lock.owns_lock()) {
        CountShard(shard, logNumber);
      } else {
        // Packs the held shards at the front. The index held never passes the loop's position, so
        // no shard is overwritten before it is read: of 2, 5 and 7 with 5 held, 5 moves to index
        // 0.
        shardsLeft_[held++] = shard;
      }
    }
    if (held == shardsLeft_.size()) {
      // Nothing came free in this pass, so it waits instead of spinning. This counter holds no
      // other shard meanwhile, so two counters cannot wait for each other.
      const std::lock_guard lock(table_.shards_[shardsLeft_.front()]->lock);
      CountShard(shardsLeft_.front(), logNumber);
      // The last shard left fills the gap: 5, 9, 11 becomes 11, 9.
      shardsLeft_[0] = shardsLeft_[--held];
    }
    shardsLeft_.resize(held);
  }
}

void ShardedWordTable::Counter::SortIntoShards() {
  // A counting sort: how many words each shard has, where each shard's places begin, the places.
  shardBegin_.assign(kShards + 1, 0);
  // Each count goes one place further on, so that the sums below give beginnings: 2, 0 and 3 words
  // in the first three shards make 0, 2, 0, 3 and then 0, 2, 2, 5.
  for (const LoggedWord& word : logged_) ++shardBegin_[ShardOf(word.Hash()) + 1];
  for (size_t shard = 0; shard < kShards; ++shard) shardBegin_[shard + 1] += shardBegin_[shard];
  shardNext_.assign(shardBegin_.begin(), shardBegin_.end() - 1);
  sorted_.resize(logged_.size());
  for (size_t place = 0; place < logged_.size(); ++place) {
    sorted_[shardNext_[ShardOf(logged_[place].Hash())]++] = place;
  }
}

// The caller holds the shard's lock. Places are those in the whole log, not in the shard, so that
// first appearances compare across shards.
void ShardedWordTable::Counter::CountShard(size_t shard, uint64_t logNumber) {
  const std::span<const size_t> places =
      std::span(sorted_).subspan(shardBegin_[shard], shardBegin_[shard + 1] - shardBegin_[shard]);
  table_.shards_[shard]->table.CountWords(
      [&](auto each) {
        for (const size_t place : places) each(logged_[place], place);
      },
      logNumber);
}

// A word's hash settles its shard, so no word is in two tables of one ShardedWordTable and the
// lists are joined without adding up counts. The result points to the tables, which have to
// outlive it.
std::vector<MergedWord> MergeTables(std::span<const WordTable* const> tables) {
  std::vector<MergedWord> merged;
  for (const WordTable* const table : tables) {
    for (size_t word = 0; word < table->Distinct(); ++word) {
      merged.push_back({table, word, table->CountOf(word), table->FirstOf(word)});
    }
  }
  return merged;
}

void PutInTextOrder(std::span<MergedWord> words) {
  std::sort(words.begin(), words.end(),
            [](const MergedWord& a, const MergedWord& b) { return a.first < b.first; });
}

void PutInTableOrder(std::span<MergedWord> words) {
  // No two words appeared first at the same place.
  std::sort(words.begin(), words.end(), [](const MergedWord& a, const MergedWord& b) {
    return a.count != b.count ? a.count > b.count : a.first < b.first;
  });
}

}  // namespace analyzer
