// The rewriting rules, numbered from 1 in the order of the rules file.
#pragma once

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
  int inStars;          // how many "*" the input pattern holds
  int loneStar;         // the place of the only "*" of an input pattern without slots, else 0
  int outStar;          // the place of the first "*" of the output pattern, else 0
  bool outUsesSlots;    // the output pattern holds a "1" (the slots count only without a "*")
  bool knownProcedure;  // the procedure is "."
};

// Fills in what a rule's fields imply.
void PlanRule(Rule& rule);

// Slots count from 1, sized to the rules file.
struct RuleBook {
  std::vector<Rule> rules{1};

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

}  // namespace analyzer
