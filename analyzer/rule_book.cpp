/*
 * Loads the rules from text into a RuleBook and works out once for each what would otherwise be
 * searched for in its patterns at every try. ReadRuleBook passes over lines without a rule and
 * makes an orderly stop at one short of fields or beyond the capacity. A stored rule goes through
 * PlanRule and, in debug mode, is then listed.
 */
#include "rule_book.h"

#include <string>

#include "fields.h"
#include "matcher.h"
#include "stops.h"
#include "text_output.h"

namespace analyzer {

namespace {

void ListRule(const Rule& rule, int number, common::ByteSink& outfile) {
  common::PutInt(outfile, number, 5);
  // The listing puts both signatures before both patterns, while a line of the file pairs each
  // signature with its pattern.
  for (std::string_view field :
       {rule.inSignature.View(), rule.outSignature.View(), rule.inPattern.View(),
        rule.outPattern.View(), rule.procedure.View()}) {
    outfile.Put('/');
    outfile.Write(field);
  }
  outfile.Put('/');
  common::PutLineEnd(outfile);
}

}  // namespace

void ReadRuleBook(common::ByteSource& file, RuleBook& book, bool debugMode,
                  common::ByteSink& outfile) {
  common::LineReader reader(file);
  common::TextLine line;
  book.count = 0;
  int physicalLine = 0;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    // Skipped lines count too, so the number in the stop message is the line's place in the file.
    ++physicalLine;
    if (line.IsEmpty() || line.At(1) == ';') continue;
    Field fields[5];
    const int found = CutFields(line, 5, fields);
    if (found == 0) continue;
    if (book.count == kRuleBookCapacity) common::OrderlyStop("pravila.txt: bol`she 200 pravil !!!");
    if (found < 5) {
      common::OrderlyStop("pravila.txt: stroka " + std::to_string(physicalLine) +
                          " - net 5 polej !!!");
    }

    // Rules are numbered from 1, and the count grows only after both checks, so it never takes in
    // a rejected line.
    const int number = ++book.count;
    Rule& rule = book.rules[number];
    rule.inSignature.Assign(FieldText(line, fields[0]));
    rule.inPattern.Assign(FieldText(line, fields[1]));
    rule.outSignature.Assign(FieldText(line, fields[2]));
    rule.outPattern.Assign(FieldText(line, fields[3]));
    rule.procedure.Assign(FieldText(line, fields[4]));
    PlanRule(rule);
    if (debugMode) ListRule(rule, number, outfile);
  }
}

void PlanRule(Rule& rule) {
  const Word& pattern = rule.inPattern;
  int stars = 0;
  bool slots = false;
  for (int i = 1; i <= pattern.Length(); ++i) {
    stars += pattern.At(i) == '*';
    slots = slots || IsSlotCharacter(pattern.At(i));
  }
  // "A*B" gives 2, the star's position; "A**" and "1*B" give 0, which sends RuleIndex::Matches to
  // the full MatchPattern.
  rule.loneStar = stars == 1 && !slots ? pattern.Find('*') : 0;
  rule.outStar = rule.outPattern.Find('*');
  rule.outUsesSlots = rule.outPattern.Find('1') != 0;
  rule.knownProcedure = rule.procedure.View() == ".";
}

void ReportRuleBook(const RuleBook& book, common::ByteSink& console) {
  console.Write("n_pravil=");
  common::PutInt(console, book.count);
  common::PutLineEnd(console);
}

}  // namespace analyzer
