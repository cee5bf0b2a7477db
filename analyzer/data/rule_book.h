// The rewriting rules, numbered from 1 in the order of the rules file.
#pragma once

#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "analyzer/data/data_files.h"
#include "analyzer/data/fields.h"
#include "analyzer/text/word_form.h"
#include "common/byte_stream.h"
#include "common/cp866_utf8.h"

namespace analyzer {

using Procedure = BoundedString<10>;

// In a pattern, "1" to "4" stand for the slots of the same number.
inline bool IsSlotCharacter(char byte) {
  return byte >= '1' && byte <= '4';
}

struct Rule {
  Signature inSignature;   // the signature a form must fit; "." accepts anything
  Signature outSignature;  // the whole signature of the derived form
  FormWord inPattern;      // literals, the slots "1" to "4" and the star "*"
  FormWord outPattern;     // builds the derived word from the slots and the star
  Procedure procedure;     // "." is the only one known

  // Worked out once the rule is read.
  bool outUsesSlots;    // the output pattern holds a "1" (the slots count only without a "*")
  bool knownProcedure;  // the procedure is "."
  char unused = 0;      // zero, so that a rule has no padding and its bytes are its fields
  int inStars;          // how many "*" the input pattern holds
  int loneStar;         // the place of the only "*" of an input pattern without slots, else 0
  int outStar;          // the place of the first "*" of the output pattern, else 0
};
// A rule is read in place from a prepared image: its bytes are exactly its fields.
static_assert(std::has_unique_object_representations_v<Rule>);

// Fills in what a rule's fields imply.
void PlanRule(Rule& rule);

// Slots count from 1, sized to the rules file. The rules are read where they lie: in the book's
// own storage, which ReadRuleBook fills, or in memory held elsewhere (a prepared image) that
// outlives the book.
struct RuleBook {
  // No rules, with slot 0 in its own storage, ready to be read into.
  RuleBook();
  // Over rules (slot 0 first) held elsewhere.
  explicit RuleBook(std::span<const Rule> heldRules) : rules(heldRules) {}
  // The view would outlive the storage of a copy.
  RuleBook(const RuleBook&) = delete;
  RuleBook& operator=(const RuleBook&) = delete;

  std::span<const Rule> rules;
  // The storage that ReadRuleBook fills and the view then shows; empty for a book over memory
  // held elsewhere.
  std::vector<Rule> readRules;

  int Count() const { return static_cast<int>(rules.size()) - 1; }
};

// Reads the rules file and tells how it ended: lines beginning with ";" and lines of blanks and
// tabs only are no rules. A line with fewer than five fields stops the program with a message
// that names the file `name`.
DataEnd ReadRuleBook(common::ByteSource& file, RuleBook& book, std::string_view name = kRulesFile);

// The debug mode's listing at the head of outfile: a line for every rule, in book order.
void ListRuleBook(const RuleBook& book, common::TextSink& outfile);

// "n_pravil=" and the count, on the console.
void ReportRuleBook(const RuleBook& book, common::ByteSink& console);

// What keeps rules held elsewhere from being a rule book that the search can read without
// leaving its tables, or empty when nothing does: slot 0 must be empty, every rule's fields
// within their capacity and what PlanRule works out of them as it does.
std::string RuleBookFlaw(std::span<const Rule> rules);

}  // namespace analyzer
