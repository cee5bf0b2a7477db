/*
 * Takes one-line rule books from their text to the derived form. ApplyRule reads the book, matches
 * rule 1 both directly and through a RuleIndex built from the same book, and on a match hands the
 * bindings to Apply, collecting the new form and the warning bytes. The tables compare both, while
 * the procedure tests look at the message with which an unusable rule stops the run.
 */
#include "analyzer/search/rule_application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analyzer/search/rule_index.h"
#include "tests/support/stops_caught.h"

namespace {

using analyzer::RuleBook;
using analyzer::WordForm;

struct Applied {
  std::string derived;  // "word/signature", or "none"
  std::string console;
};

// Matches rule 1 of a one-line rule book against the form, through the matcher and through the
// rule index, which must agree, and applies it where it matched.
Applied ApplyRule(const std::string& ruleLine, const char* word,
                  const char* signature = "x.........") {
  auto book = std::make_unique<RuleBook>();
  common::MemorySource file(ruleLine);
  analyzer::ReadRuleBook(file, *book);
  // The book's only line is rule 1. The same number goes to the index and to Apply, and it comes
  // back as i=1 in the stop messages.
  const analyzer::Rule& rule = book->rules[1];
  const WordForm form{analyzer::FormWord(word), analyzer::Signature(signature)};
  auto index = std::make_unique<analyzer::RuleIndex>();
  index->Build(*book);

  analyzer::Bindings bindings, indexed;
  const bool matches = analyzer::MatchPattern({rule.inPattern, rule.inSignature}, form, bindings);
  EXPECT_EQ(index->Matches(1, form, analyzer::PackForm(form), indexed), matches);
  // Without a match there is nothing to apply, and what either matcher left in its bindings is not
  // compared.
  if (!matches) return {"none", ""};
  EXPECT_EQ(indexed.slots.View(), bindings.slots.View());
  EXPECT_EQ(indexed.star.View(), bindings.star.View());

  WordForm derived;
  common::MemorySink console;
  common::TextSink warnings(console, common::TextEncoding::kCp866);
  analyzer::Apply(rule, 1, bindings, derived, warnings);
  return {std::string(derived.word.View()) + "/" + std::string(derived.signature.View()),
          console.Bytes()};
}

TEST(Apply, BuildsTheDerivedForm) {
  struct Case {
    const char* name;
    const char* rule;
    const char* word;
    const char* derived;
    const char* console;
  };
  // An output pattern with a star puts the capture there and keeps digits as they are: "1*" on
  // "dom" captures om, so "*1" gives om1. Slots are filled in only when there is no star and a '1'
  // is present, so "21" gives ba, but "2b" stays 2b and draws the warning. In the last row 16
  // captured characters and 10 literal ones make 26, so the final j is dropped.
  const Case cases[] = {
      {"star in the output", "x......... *ami s.....m... *a .", "knigami", "kniga/s.....m...", ""},
      {"signature copied whole", "x......... * s. * .", "dom", "dom/s.", ""},
      {"no match leaves the form alone", "x......... *ami s......... *a .", "dom", "none", ""},
      {"signature test comes first", "y......... * s......... * .", "dom", "none", ""},
      {"star read before slots: '1' literal", "x......... 1* s......... *1 .", "dom",
       "om1/s.........", ""},
      {"only the first star takes the capture", "x......... *a s......... **x .", "noga",
       "nog*x/s.........", ""},
      {"star without a capture disappears", "x......... dom s......... *a .", "dom", "a/s.........",
       ""},
      {"slots when a '1' is there", "x......... 12* s......... 21 .", "abc", "ba/s.........", ""},
      {"an unbound slot gives '.'", "x......... 1* s......... 1-3 .", "abc", "a-./s.........", ""},
      {"no star and no '1' is suspicious", "x......... 2* s......... 2b .", "abc", "2b/s.........",
       "/2b/ - podozr. prawilo !!!\r\n"},
      {"cut to 25", "x......... * s......... *abcdefghij .", "0123456789012345",
       "0123456789012345abcdefghi/s.........", ""},
  };
  for (const Case& c : cases) {
    const Applied applied = ApplyRule(c.rule, c.word);
    EXPECT_EQ(applied.derived, c.derived) << c.name;
    EXPECT_EQ(applied.console, c.console) << c.name;
  }
}

TEST(Apply, AnEmptyOutputPatternIsSuspicious) {
  // A field cannot be empty in the rules file, so the pattern is given directly.
  analyzer::Rule rule{};
  // The rule is made by hand here, so it is planned before BuildDerivedWord gets it.
  analyzer::PlanRule(rule);
  // Starts with text in it, so that the check for an empty word shows the old content was cleared.
  analyzer::FormWord word("left");
  analyzer::Bindings bindings;
  EXPECT_FALSE(analyzer::BuildDerivedWord(rule, bindings, word));
  EXPECT_EQ(word.View(), "");
}

// The result of ApplyRule is dropped, since only the message of the stop it runs into matters.
std::string StopMessage(const std::string& ruleLine, const char* word) {
  return testing_support::OrderlyMessageOf([&] { ApplyRule(ruleLine, word); });
}

// Only a lone "." is accepted as the fifth field; ".x" stops the run although it begins with the
// dot.
TEST(Apply, AnUnknownProcedureStopsWhenTheRuleFirstMatches) {
  EXPECT_EQ(StopMessage("x......... * s......... * .x", "dom"),
            "apply: neizw. procedura i=1 /.x/ !!!");
  EXPECT_EQ(StopMessage("x......... * s......... * PROC", "dom"),
            "apply: neizw. procedura i=1 /PROC/ !!!");
  // The pattern "*ami" does not fit "dom", so the same bad procedure passes through reading and
  // indexing without a stop.
  EXPECT_EQ(ApplyRule("x......... *ami s......... * PROC", "dom").derived, "none");
  // Standard error says which rule and what to write instead.
  EXPECT_EQ(
      testing_support::StopOf([] { ApplyRule("x......... * s......... * P", "dom"); }).explanation,
      "rule 1 of the rule book names a procedure other than \".\", the only one there is; write "
      "\".\" as its fifth field");
}

}  // namespace
