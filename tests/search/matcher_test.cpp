/*
 * Runs MatchPattern over tables of cases written as plain strings. The Match helper builds both
 * sides, calls the matcher and folds the outcome into one string to compare. One table varies the
 * word under a signature pattern of dots, the next varies the signatures under a pattern that
 * takes the word whole, and a last test carries one Bindings across two calls.
 */
#include "analyzer/search/matcher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using analyzer::Bindings;
using analyzer::FormWord;
using analyzer::Signature;
using analyzer::WordForm;

// One dot for each of the ten signature positions, so a case using it is decided by the word
// alone.
constexpr const char* kAny = "..........";
constexpr const char* kText = "x.........";

// "no", or the slots and the star as "slots|star".
std::string Match(const char* pattern, const char* signaturePattern, const char* word,
                  const char* signature, Bindings& bindings) {
  const WordForm inputSide{FormWord(pattern), Signature(signaturePattern)};
  const WordForm form{FormWord(word), Signature(signature)};
  if (!analyzer::MatchPattern(inputSide, form, bindings)) return "no";
  // The four slot characters come first, with '.' for an unbound one: "1om" on "dom" gives
  // "d...|".
  return std::string(bindings.slots.View()) + "|" + std::string(bindings.star.View());
}

TEST(MatchPattern, WalksThePatternOverTheWord) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* word;
    const char* result;
  };
  // A slot holding '.' looks the same as an unbound one, so "11" fits ".x" and ends with x. A
  // pattern character equal to the word's is taken literally before it can act as slot or star, so
  // '1' on '1' binds nothing. With two stars on "axby", the later capture y is the one kept.
  const Case cases[] = {
      {"literal", "dom", "dom", "....|"},
      {"literal differs", "dom", "dam", "no"},
      {"empty pattern, empty word", "", "", "....|"},
      {"empty pattern, a word", "", "a", "no"},
      {"star alone takes the whole word", "*", "mama", "....|mama"},
      {"star alone needs a character", "*", "", "no"},
      {"star at the end needs a character", "ab*", "ab", "no"},
      {"star at the end", "ab*", "abcd", "....|cd"},
      {"star at the start stands for nothing", "*ab", "ab", "....|"},
      {"star in the middle stands for nothing", "a*b", "ab", "....|"},
      {"star in the middle", "a*b", "axyb", "....|xy"},
      {"star with a suffix", "*ami", "knigami", "....|knig"},
      {"word two shorter than the pattern", "abc*d", "abd", "no"},
      {"word one shorter, star at the start", "*abc", "bc", "no"},
      {"characters left over", "ab", "abc", "no"},
      {"characters left over after a slot", "a1", "abc", "no"},
      {"slot binds one character", "1om", "dom", "d...|"},
      {"slot 1 twice", "1a1", "bab", "b...|"},
      {"slot 1 twice, differing", "1a1", "bac", "no"},
      {"slot 2 twice", "2a2", "bab", ".b..|"},
      {"slot 2 twice, differing", "2a2", "bac", "no"},
      {"slot 3 twice", "33", "xx", "..x.|"},
      {"slot 3 twice, differing", "33", "xy", "no"},
      {"slot 4 twice", "4-4", "z-z", "...z|"},
      {"slot 4 twice, differing", "4-4", "z-y", "no"},
      {"unused slots stay unbound", "*2", "abc", ".c..|ab"},
      {"slot 1 meets '1' literally", "1b", "1b", "....|"},
      {"star meets '*' literally", "*", "*", "....|"},
      {"a '.' bound to a slot binds again", "11", ".x", "x...|"},
      {"two stars on a word as long as the pattern", "a*b*", "axby", "....|y"},
      {"two stars on a longer word", "a*b*", "axxbyy", "no"},
      {"slots and star together", "*1e", "knige", "g...|kni"},
  };
  for (const Case& c : cases) {
    Bindings bindings;
    EXPECT_EQ(Match(c.pattern, kAny, c.word, kText, bindings), c.result) << c.name;
  }
}

TEST(MatchPattern, TestsTheTenSignaturePositionsFirst) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* signature;
    bool fits;
  };
  // A signature shorter than ten counts as ending in dots: "..c" fails on "ab" because its c meets
  // a dot in position 3.
  const Case cases[] = {
      {"ten dots accept everything", "..........", "sabcdefghi", true},
      {"every fixed position must agree", "s....f....", "s....f....", true},
      {"position 10 counts", ".........z", ".........y", false},
      {"positions 11 and 12 are never read", "..........ab", "sabcdefghicd", true},
      {"a short pattern accepts the rest", "s.", "s23456789x", true},
      {"a short form reads as dots", "..c", "ab", false},
      {"a short form matches dots", "..........", "a", true},
      {"a short form's missing dot fits a dot", "a.", "a", true},
  };
  for (const Case& c : cases) {
    Bindings bindings;
    // The pattern "*" takes "w" in each row, so a "no" can only come from the signatures.
    EXPECT_EQ(Match("*", c.pattern, "w", c.signature, bindings) != "no", c.fits) << c.name;
  }
}

TEST(MatchPattern, AFailedSignatureTestKeepsTheBindings) {
  Bindings bindings;
  ASSERT_EQ(Match("1*", kAny, "abc", kText, bindings), "a...|bc");
  // The word alone would fit, with x in slot 2 and yz in the star. The y against x in signature
  // position 1 must end the match before either is written.
  EXPECT_EQ(Match("2*", "y.........", "xyz", kText, bindings), "no");
  EXPECT_EQ(bindings.slots.View(), "a...");
  EXPECT_EQ(bindings.star.View(), "bc");
}

}  // namespace
