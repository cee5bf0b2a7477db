// The search's fast paths may only save work: the rule index passes over rules that cannot
// match, the entry index finds what the halving lookup finds, and whole random analyses write
// exactly the bytes of the plain search under every setting.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analyzer/search/entry_index.h"
#include "analyzer/search/rule_index.h"
#include "analyzer/search/run_cache.h"
#include "reference/agreement.h"
#include "reference/plain_search.h"
#include "tests/support/random_cases.h"

namespace {

using analyzer::Bindings;
using analyzer::FormWord;
using analyzer::RuleBook;
using analyzer::RuleIndex;
using analyzer::Signature;
using analyzer::WordForm;
using namespace testing_support;

// A form made to fit a rule's input side: the star becomes a run, each slot one character.
WordForm FormFitting(const analyzer::Rule& rule, Random& random, const Shape& shape) {
  const std::string slots = random.From(kWordBytes, 4);
  std::string word, signature;
  for (char byte : rule.inPattern.View()) {
    if (byte == '*') {
      word += random.From(kWordBytes, random.Below(5));
    } else {
      word += analyzer::IsSlotCharacter(byte) ? slots[byte - '1'] : byte;
    }
  }
  for (char byte : rule.inSignature.View()) {
    signature += byte == '.' ? random.From(shape.signatureBytes, 1) : std::string(1, byte);
  }
  return {FormWord(word), Signature(signature)};
}

TEST(RuleIndex, MatchesAsTheWalkDoes) {
  Random random(20261222);
  int unlisted = 0, tried = 0, matched = 0;
  for (int book = 0; book < 200; ++book) {
    const Shape& shape = book % 2 == 0 ? kShort : kLong;
    auto rules = std::make_unique<RuleBook>();
    std::string lines;
    for (int k = 0; k < 20; ++k) lines += RandomRuleLine(random, shape);
    common::MemorySource file(lines);
    analyzer::ReadRuleBook(file, *rules);
    auto index = std::make_unique<RuleIndex>();
    index->Build(*rules);

    for (int f = 0; f < 200; ++f) {
      const WordForm form =
          random.OneIn(2)
              ? FormFitting(rules->rules[1 + random.Below(rules->Count())], random, shape)
              : WordForm{FormWord(random.From(kWordBytes, random.Below(shape.maxWordLength))),
                         Signature(RandomSignature(random, shape))};
      const auto candidates = index->CandidatesFor(form);
      const auto packed = analyzer::PackForm(form);
      for (int k = 1; k <= rules->Count(); ++k) {
        const analyzer::Rule& rule = rules->rules[k];
        Bindings walked, indexed;
        const bool matches =
            analyzer::MatchPattern({rule.inPattern, rule.inSignature}, form, walked);
        const bool listed = reference::IsCandidate(candidates, k);
        ++tried;
        unlisted += !listed;
        matched += matches;
        ASSERT_EQ(listed && index->Matches(k, form, packed, indexed), matches)
            << "rule " << rule.inSignature.View() << " " << rule.inPattern.View() << " on "
            << form.word.View() << "/" << form.signature.View();
        if (matches) {
          ASSERT_EQ(indexed.slots.View(), walked.slots.View());
          ASSERT_EQ(indexed.star.View(), walked.star.View());
        }
      }
    }
  }
  // The cases must hold real matches, and the candidate lists must leave most rules out.
  EXPECT_GT(matched, 1000);
  EXPECT_GT(unlisted, tried / 2);
}

TEST(EntryIndex, FindsWhatTheHalvingLookupFinds) {
  Random random(600);
  // Few distinct words and class letters, so that equal entries abound; long words that share
  // their ends and differ only in the middle.
  const auto randomWord = [&](bool longWords) {
    return longWords
               ? "\xa0\xa1\xa0\xa1\xa0\xa1\xa0\xa1" + random.From("\xa0\xa1", 1 + random.Below(3)) +
                     "\xa5\xa5\xa5\xa5\xa5\xa5\xa5\xa5"
               : random.From(kWordBytes, random.Below(4));
  };
  for (int trial = 0; trial < 200; ++trial) {
    const bool longWords = trial % 2 == 1;
    auto lexicon = std::make_unique<analyzer::Lexicon>();
    std::string lines;
    for (int e = random.Below(2000); e > 0; --e) {
      std::string word = randomWord(longWords);
      if (word.empty()) continue;
      lines += word.append(" ").append(random.From(kSignatureBytes, 1)).append(" n\r\n");
    }
    common::MemorySource file(lines);
    analyzer::ReadLexicon(file, *lexicon);
    analyzer::SortLexicon(*lexicon);
    auto index = std::make_unique<analyzer::EntryIndex>();
    index->Build(*lexicon);
    for (int f = 0; f < 300; ++f) {
      WordForm form = analyzer::TextForm(randomWord(longWords));
      form.signature.Set(1, kSignatureBytes[random.Below(4)]);
      ASSERT_EQ(index->Find(*lexicon, form, analyzer::PackForm(form)),
                reference::FindEntry(*lexicon, form))
          << form.word.View() << " " << form.signature.View();
    }
  }
}

// A kept run's record tells its own form from every other, by its packed ends where the form is
// all in them and by its bytes where it is not: words on both sides of eight and sixteen bytes,
// differing in the middle, by a byte or in length, and signatures of ten positions or fewer,
// which pack alike when the missing positions are free.
TEST(RunRecord, HoldsItsOwnFormOnly) {
  struct Case {
    const char* keptWord;
    const char* keptSignature;
    const char* word;
    const char* signature;
    bool holds;
  };
  const std::string sixteen = "abcdefghijklmnop", seventeen = sixteen + "q";
  const std::string middle16 = "abcdefgXijklmnop", middle17 = "abcdefghiXklmnopq";
  const Case cases[] = {
      {"cat", "x.........", "cat", "x.........", true},
      {"cat", "x.........", "cab", "x.........", false},
      {"cat", "x.........", "cats", "x.........", false},
      {"cat", "x.........", "cat", "y.........", false},
      {"cat", "x.........", "cat", "x........a", false},
      {"cat", "x.........", "cat", "x", false},
      {"cat", "x", "cat", "x.........", false},
      {"cat", "x", "cat", "x", true},
      {"abcdefgh", "x.........", "abcdefgh", "x.........", true},
      {"abcdefgh", "x.........", "abcdefgX", "x.........", false},
      {"abcdefgh", "x.........", "Xbcdefgh", "x.........", false},
      {sixteen.c_str(), "x.........", sixteen.c_str(), "x.........", true},
      {sixteen.c_str(), "x.........", middle16.c_str(), "x.........", false},
      {seventeen.c_str(), "x.........", seventeen.c_str(), "x.........", true},
      {seventeen.c_str(), "x.........", middle17.c_str(), "x.........", false},
      {"cat", "x..........a", "cat", "x..........a", true},
      {"cat", "x..........a", "cat", "x..........b", false},
  };
  for (const Case& c : cases) {
    const WordForm kept{FormWord(c.keptWord), Signature(c.keptSignature)};
    const WordForm probed{FormWord(c.word), Signature(c.signature)};
    const analyzer::ReachedEntries reached;
    // The record alone in a buffer of its own size, so that a read past it is caught.
    std::vector<char> place(analyzer::RunRecord::SizeFor(kept, "out\n", "", reached));
    const analyzer::RunRecord* record =
        analyzer::RunRecord::WriteAt(place.data(), kept, 1, "out\n", "", reached);
    EXPECT_EQ(record->Holds(probed, analyzer::PackForm(probed)), c.holds)
        << c.keptWord << " " << c.keptSignature << " / " << c.word << " " << c.signature;
    EXPECT_EQ(record->Holds(probed), c.holds) << c.keptWord << " / " << c.word;
  }
}

TEST(FastPath, WritesTheBytesOfThePlainSearch) {
  Random random(7);
  int bounded = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const AnalyzerCase made = RandomAnalyzerCase(random);
    // Bounds on a word's forms that end searches short, and a bound most searches stay within.
    const int64_t maxForms = random.OneIn(3) ? 1 + random.Below(random.OneIn(2) ? 5 : 100) : 2000;
    // Every other case guesses the words that reach no entry.
    const reference::Agreement agreement =
        reference::RunUnderEverySetting({.inputs = made.Inputs(),
                                         .debugMode = made.debugMode,
                                         .maxForms = maxForms,
                                         .guess = trial % 2 == 1});
    ASSERT_EQ(agreement.disagreement, "") << trial;
    bounded += agreement.plain.console.find("derive: predel ") != std::string::npos;
  }
  // Some cases must end a word at the bound, and most none.
  EXPECT_GT(bounded, 10);
  EXPECT_LT(bounded, 150);
}

// A dictionary of 200,000 entries with many equal words and a book of 2,000 affix rules in two
// levels: the fast paths write the bytes of the plain search at a real scale too.
TEST(FastPath, WritesTheBytesOfThePlainSearchAtRealScale) {
  Random random(200000);
  const std::string_view letters = "\xa0\xa1\xa2\xa5\xae\xe2";
  const std::string_view classes = "abcdefghijklmnopqrst";
  std::string dictionary, rules, text;
  for (int e = 0; e < 200000; ++e) {
    dictionary += random.From(letters, 2 + random.Below(4)) + " " + random.From(classes, 1) +
                  " note" + std::to_string(e % 97) + "\r\n";
  }
  // A text form goes to a form of the first ten classes, which may go on to one of the other
  // ten, where the search ends.
  for (int k = 0; k < 2000; ++k) {
    const bool second = k % 4 == 0;
    const std::string from =
        second ? random.From(classes.substr(0, 10), 1) + "........." : std::string("x.........");
    const std::string to = random.From(second ? classes.substr(10) : classes.substr(0, 10), 1);
    rules += from + " *" + random.From(letters, 1 + random.Below(3)) + " " + to + "........." +
             " *" + random.From(letters, random.Below(3)) + " .\r\n";
  }
  for (int w = 0; w < 400; ++w) text += random.From(letters, 2 + random.Below(6)) + " ";
  // Words longer than any entry and the rules can shorten them by: they reach none, and are guessed.
  for (int w = 0; w < 50; ++w) text += random.From(letters, 9 + random.Below(4)) + " ";
  // Debug mode, so that misses and repeated hits are compared too, and the guesses of the words
  // that reach no entry, from a table of endings of every entry.
  const reference::Agreement agreement =
      reference::RunUnderEverySetting({.inputs = {dictionary, rules, text},
                                       .debugMode = true,
                                       .maxForms = cp_tools::kDefaultMaxForms,
                                       .guess = true});
  EXPECT_EQ(agreement.disagreement, "");
  const std::string& outfile = agreement.plain.outfile;
  ASSERT_EQ(agreement.plain.status, 0);
  // A hit line from a rule past 999 has four digits where the three columns stand.
  bool wideRuleNumber = false;
  for (size_t at = outfile.find("-+++- "); at != std::string::npos && !wideRuleNumber;
       at = outfile.find("-+++- ", at + 1)) {
    wideRuleNumber = outfile.compare(at + 6, 1, " ") != 0 && outfile[at + 10] == ' ';
  }
  EXPECT_TRUE(wideRuleNumber) << "rules past 999 must apply";
  EXPECT_NE(outfile.find(" -?\?\?- "), std::string::npos) << "some words must be guessed";
}

}  // namespace
