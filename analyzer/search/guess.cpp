#include "analyzer/search/guess.h"

#include <algorithm>
#include <numeric>

#include "analyzer/search/rule_application.h"
#include "common/work_queue.h"

namespace analyzer {

namespace {

// How many letters a pattern ends in after its last "*" or slot (all of them when it has none).
uint8_t LiteralTail(const FormWord& pattern) {
  int letters = 0;
  for (int k = pattern.Length(); k >= 1; --k, ++letters) {
    const char c = pattern.At(k);
    if (c == '*' || IsSlotCharacter(c)) break;
  }
  return static_cast<uint8_t>(letters);
}

// The two words compared from their last letters on, letter by letter as bytes. Any order of the
// letters would do: the entries that end like a word stand together around it in each.
bool EndsBefore(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(
      a.rbegin(), a.rend(), b.rbegin(), b.rend(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

// Entries by class letter, then by their words read from the end.
bool SortsBefore(const LexEntry& x, char classLetter, std::string_view word) {
  if (x.classLetter != classLetter) {
    return static_cast<unsigned char>(x.classLetter) < static_cast<unsigned char>(classLetter);
  }
  return EndsBefore(x.word.View(), word);
}

// An entry's place in that order is its class letter, then its letters from the last, then
// nothing (no word holds a NUL). A key holds eight bytes of it, from the byte 8 * depth on.
struct Keyed {
  uint64_t key;
  int32_t entry;
};

unsigned char PlaceByte(const LexEntry& entry, size_t at) {
  const std::string_view word = entry.word.View();
  if (at == 0) return static_cast<unsigned char>(entry.classLetter);
  return at <= word.size() ? static_cast<unsigned char>(word[word.size() - at]) : 0;
}

uint64_t KeyAt(const LexEntry& entry, size_t depth) {
  uint64_t key = 0;
  for (size_t at = 8 * depth; at < 8 * depth + 8; ++at) key = key << 8 | PlaceByte(entry, at);
  return key;
}

// Sorts by key, keeping the order of equal keys: one pass of buckets for each byte from the
// last, a byte that is the same in every key skipped; `room` holds as many keys.
void SortByKey(std::span<Keyed> keyed, std::span<Keyed> room) {
  std::span<Keyed> from = keyed, to = room;
  for (int shift = 0; shift < 64; shift += 8) {
    size_t starts[257] = {};
    for (const Keyed& k : from) ++starts[(k.key >> shift & 0xFF) + 1];
    if (std::find(starts + 1, starts + 257, from.size()) != starts + 257) continue;
    for (int b = 1; b <= 256; ++b) starts[b] += starts[b - 1];
    for (const Keyed& k : from) to[starts[k.key >> shift & 0xFF]++] = k;
    std::swap(from, to);
  }
  if (from.data() != keyed.data()) std::copy(from.begin(), from.end(), keyed.begin());
}

// Orders each run of equal keys by the next eight bytes of their places, as far
// as their places go on; equal places keep their order.
void SortRuns(const Lexicon& lexicon, std::span<Keyed> keyed, size_t depth) {
  for (auto run = keyed.begin(); run != keyed.end();) {
    const auto end =
        std::find_if(run, keyed.end(), [&](const Keyed& k) { return k.key != run->key; });
    // A key that ends in nothing ends every place of its run: they are equal.
    if (end - run > 1 && (run->key & 0xFF) != 0) {
      for (auto k = run; k != end; ++k) {
        k->key = KeyAt(lexicon.entries[static_cast<size_t>(k->entry)], depth + 1);
      }
      std::stable_sort(run, end, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
      SortRuns(lexicon, std::span(run, end), depth + 1);
    }
    run = end;
  }
}

// An entry's first two bytes of its place (its class letter and its last letter) put it in a
// group; the groups in their order, each sorted alone, are the order of every entry.
constexpr size_t kGroups = size_t{1} << 16;

size_t GroupOf(const LexEntry& entry) {
  return size_t{PlaceByte(entry, 0)} << 8 | PlaceByte(entry, 1);
}

// The entries parted by their groups into `parted`, in the order of their numbers within each;
// where each group begins, and where the last ends.
std::vector<size_t> PartByGroup(const Lexicon& lexicon, std::span<int32_t> parted) {
  std::vector<size_t> starts(kGroups + 1, 0);
  for (int e = 1; e <= lexicon.Count(); ++e) {
    ++starts[GroupOf(lexicon.entries[static_cast<size_t>(e)]) + 1];
  }
  for (size_t g = 1; g <= kGroups; ++g) starts[g] += starts[g - 1];
  std::vector<size_t> next(starts.begin(), starts.end() - 1);
  for (int32_t e = 1; e <= lexicon.Count(); ++e) {
    parted[next[GroupOf(lexicon.entries[static_cast<size_t>(e)])]++] = e;
  }
  return starts;
}

// Sorts a part of whole groups in place: its entries' keys made, sorted by key, and each run of
// equal keys further.
void SortPart(const Lexicon& lexicon, std::span<int32_t> part) {
  std::vector<Keyed> keyed(part.size()), room(part.size());
  for (size_t i = 0; i < part.size(); ++i) {
    keyed[i] = {KeyAt(lexicon.entries[static_cast<size_t>(part[i])], 0), part[i]};
  }
  SortByKey(keyed, room);
  SortRuns(lexicon, keyed, 0);
  for (size_t i = 0; i < part.size(); ++i) part[i] = keyed[i].entry;
}

// The most threads that sort the parts, and the parts of about equal size, a few for each
// thread, they are handed in.
constexpr int kMostSortThreads = 8;
constexpr size_t kPartsPerThread = 4;

// Sorts the entries parted by their groups, part by part, on up to `mostThreads` threads beside
// this one (on this one where none starts): the order of SortPart over them all, however many.
void SortGroups(const Lexicon& lexicon, std::span<int32_t> parted,
                const std::vector<size_t>& groupStarts, int mostThreads) {
  const int threads = std::min(mostThreads, kMostSortThreads);
  const size_t parts = kPartsPerThread * static_cast<size_t>(threads);
  // Part p ends at the first group that ends at or after p + 1 parts' share of the entries.
  std::vector<size_t> partEnds;
  for (size_t g = 1, p = 1; p <= parts; ++p) {
    const size_t share = parted.size() * p / parts;
    while (g < kGroups && groupStarts[g] < share) ++g;
    partEnds.push_back(groupStarts[g]);
  }
  const auto work = [&](size_t job) {
    const size_t begin = job == 0 ? 0 : partEnds[job - 1];
    SortPart(lexicon, parted.subspan(begin, partEnds[job] - begin));
  };
  common::OrderedWork jobs(kPartsPerThread);
  for (int t = 0; t < threads; ++t) {
    if (!jobs.AddThread(work)) break;
  }
  if (jobs.Threads() == 0) jobs.WorkHere(work);
  for (size_t job = 0; job < parts; ++job) {
    if (jobs.Full()) jobs.TakeBack();
    jobs.Hand();
  }
  while (!jobs.Empty()) jobs.TakeBack();
}

int CommonEnding(std::string_view a, std::string_view b) {
  const auto [ai, bi] = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
  return static_cast<int>(ai - a.rbegin());
}

// A candidate's count is at most the letters of two forms; one taken for a name is ranked above
// every count.
constexpr int kAheadAsName = 1 << 8;
static_assert(kAheadAsName > 2 * FormWord::kCapacity);

struct Candidate {
  GuessedEntry entry;
  int score;
};

// Keeps the best candidates in order: a higher score first, an earlier one first among equals.
class BestCandidates {
 public:
  void Offer(const FormWord& word, char classLetter, int rule, int score) {
    for (int i = 0; i < count_; ++i) {
      if (kept_[i].entry.classLetter == classLetter && kept_[i].entry.word == word) {
        if (kept_[i].score >= score) return;
        Remove(i);
        break;
      }
    }
    int at = count_;
    while (at > 0 && kept_[at - 1].score < score) --at;
    if (at == kMaxGuesses) return;
    if (count_ < kMaxGuesses) ++count_;
    std::copy_backward(kept_ + at, kept_ + count_ - 1, kept_ + count_);
    kept_[at] = {{word, classLetter, rule}, score};
  }
  int GiveTo(std::span<GuessedEntry, kMaxGuesses> out) const {
    for (int i = 0; i < count_; ++i) out[static_cast<size_t>(i)] = kept_[i].entry;
    return count_;
  }

 private:
  void Remove(int i) {
    std::copy(kept_ + i + 1, kept_ + count_, kept_ + i);
    --count_;
  }

  Candidate kept_[kMaxGuesses];
  int count_ = 0;
};

}  // namespace

WordForm GuessedForm(const GuessedEntry& entry) {
  WordForm form{entry.word, Signature(std::string_view(&entry.classLetter, 1))};
  while (form.signature.Length() < kSignaturePositions) form.signature.Append('.');
  return form;
}

GuessTable::GuessTable(const SearchTables& tables, int threads) : tables_(tables) {
  SortEntries(threads);
  const RuleBook& book = tables.book;
  takenAway_.resize(book.rules.size());
  putThere_.resize(book.rules.size());
  for (int k = 1; k <= book.Count(); ++k) {
    takenAway_[static_cast<size_t>(k)] = LiteralTail(book.rules[static_cast<size_t>(k)].inPattern);
    putThere_[static_cast<size_t>(k)] = LiteralTail(book.rules[static_cast<size_t>(k)].outPattern);
  }
}

void GuessTable::SortEntries(int threads) {
  const Lexicon& lexicon = tables_.lexicon;
  byEnding_.resize(static_cast<size_t>(lexicon.Count()));
  // One thread sorts them all as one part, which need not be parted first.
  if (threads <= 1) {
    std::iota(byEnding_.begin(), byEnding_.end(), 1);
    SortPart(lexicon, byEnding_);
    return;
  }
  SortGroups(lexicon, byEnding_, PartByGroup(lexicon, byEnding_), threads);
}

int GuessTable::SharedEnding(const FormWord& word, char classLetter) const {
  const Lexicon& lexicon = tables_.lexicon;
  const std::string_view letters = word.View();
  const auto entryAt = [&](auto at) -> const LexEntry& {
    return lexicon.entries[static_cast<size_t>(*at)];
  };
  // The entries that share the most letters at the end stand next to where the word would.
  const auto at = std::lower_bound(
      byEnding_.begin(), byEnding_.end(), letters, [&](int32_t e, std::string_view w) {
        return SortsBefore(lexicon.entries[static_cast<size_t>(e)], classLetter, w);
      });
  int shared = 0;
  if (at != byEnding_.end() && entryAt(at).classLetter == classLetter) {
    shared = CommonEnding(entryAt(at).word.View(), letters);
  }
  if (at != byEnding_.begin() && entryAt(at - 1).classLetter == classLetter) {
    shared = std::max(shared, CommonEnding(entryAt(at - 1).word.View(), letters));
  }
  return shared;
}

int GuessTable::Guess(const WordForm& textForm, WordCase wordCase,
                      std::span<GuessedEntry, kMaxGuesses> out) const {
  BestCandidates best;
  const auto offer = [&](const FormWord& word, char classLetter, int rule, int takenAway,
                         int putThere) {
    const int shared = SharedEnding(word, classLetter);
    if (shared <= putThere) return;
    const bool asName = wordCase == WordCase::kCapital && word.Length() <= textForm.word.Length();
    best.Offer(word, classLetter, rule,
               shared - putThere + takenAway + (asName ? kAheadAsName : 0));
  };
  const PackedForm packed = PackForm(textForm);
  Bindings bindings;
  FormWord derived;
  tables_.CandidatesFor(textForm).ForEach([&](int k) {
    const Rule& rule = tables_.book.rules[static_cast<size_t>(k)];
    if (!rule.knownProcedure || !tables_.Matches(k, textForm, packed, bindings)) return;
    if (!BuildDerivedWord(rule, bindings, derived)) return;
    offer(derived, SignatureAt(rule.outSignature, 1), k, takenAway_[static_cast<size_t>(k)],
          putThere_[static_cast<size_t>(k)]);
  });
  // Among equals the word itself comes last: it is held against every entry of its class.
  offer(textForm.word, SignatureAt(textForm.signature, 1), 0, 0, 0);
  return best.GiveTo(out);
}

}  // namespace analyzer
