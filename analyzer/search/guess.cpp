#include "analyzer/search/guess.h"

#include <algorithm>

#include "analyzer/search/rule_application.h"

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

// The two words compared from their last letters on.
bool EndsBefore(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

int CommonEnding(std::string_view a, std::string_view b) {
  const auto [ai, bi] = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
  return static_cast<int>(ai - a.rbegin());
}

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

GuessTable::GuessTable(const SearchTables& tables) : tables_(tables) {
  const Lexicon& lexicon = tables.lexicon;
  byEnding_.resize(static_cast<size_t>(lexicon.Count()));
  for (int e = 1; e <= lexicon.Count(); ++e) byEnding_[static_cast<size_t>(e - 1)] = e;
  // Equal keys keep the order of the file, so that the table is the same on every run.
  std::stable_sort(byEnding_.begin(), byEnding_.end(), [&](int32_t a, int32_t b) {
    const LexEntry& x = lexicon.entries[static_cast<size_t>(a)];
    const LexEntry& y = lexicon.entries[static_cast<size_t>(b)];
    if (x.classLetter != y.classLetter) return x.classLetter < y.classLetter;
    return EndsBefore(x.word.View(), y.word.View());
  });
  const RuleBook& book = tables.book;
  takenAway_.resize(book.rules.size());
  putThere_.resize(book.rules.size());
  for (int k = 1; k <= book.Count(); ++k) {
    takenAway_[static_cast<size_t>(k)] = LiteralTail(book.rules[static_cast<size_t>(k)].inPattern);
    putThere_[static_cast<size_t>(k)] = LiteralTail(book.rules[static_cast<size_t>(k)].outPattern);
  }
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
        const LexEntry& entry = lexicon.entries[static_cast<size_t>(e)];
        if (entry.classLetter != classLetter) return entry.classLetter < classLetter;
        return EndsBefore(entry.word.View(), w);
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

int GuessTable::Guess(const WordForm& textForm, std::span<GuessedEntry, kMaxGuesses> out) const {
  BestCandidates best;
  const auto offer = [&](const FormWord& word, char classLetter, int rule, int takenAway,
                         int putThere) {
    const int shared = SharedEnding(word, classLetter);
    if (shared > putThere) best.Offer(word, classLetter, rule, shared - putThere + takenAway);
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
