/*
 * Reads rules into a book, plans each one and checks planned rules held elsewhere. ReadRuleBook
 * cuts a line into five fields, stores them and has PlanRule derive the star, slot and procedure
 * values from them. RuleBookFlaw runs the same PlanRule on a copy of each held rule and compares
 * bytes, so a change to what PlanRule derives also changes which held rules pass. Slot 0 stays
 * empty, and rules count from 1.
 */
#include "analyzer/data/rule_book.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "analyzer/data/fields.h"
#include "common/stops.h"
#include "common/text_output.h"

namespace analyzer {

namespace {

[[noreturn]] void StopAtTooFewFields(std::string_view name, const DataLines& lines) {
  common::OrderlyStop(
      std::string(name) + ": stroka " + std::to_string(lines.Number()) + " - net 5 polej !!!",
      TooFewFieldsExplanation(name, lines,
                              "a rule is an input signature, an input pattern, an output "
                              "signature, an output pattern and a procedure"));
}

void ListRule(const Rule& rule, int number, common::TextSink& outfile) {
  common::PutInt(outfile.Bytes(), number, 5);
  // Both signatures come before the patterns here, while a line of the rules file has each
  // signature followed by its own pattern.
  for (std::string_view field :
       {rule.inSignature.View(), rule.outSignature.View(), rule.inPattern.View(),
        rule.outPattern.View(), rule.procedure.View()}) {
    outfile.Raw("/");
    outfile.Text(field);
  }
  outfile.Raw("/");
  common::PutLineEnd(outfile.Bytes());
}

// Whether every field's length is within its capacity; the lengths are read as bytes, and any
// may stand there.
bool FieldsFit(const Rule& rule) {
  return rule.inSignature.Length() <= Signature::kCapacity &&
         rule.outSignature.Length() <= Signature::kCapacity &&
         rule.inPattern.Length() <= FormWord::kCapacity &&
         rule.outPattern.Length() <= FormWord::kCapacity &&
         rule.procedure.Length() <= Procedure::kCapacity;
}

}  // namespace

RuleBook::RuleBook() : readRules(1) {
  rules = readRules;
}

DataEnd ReadRuleBook(common::ByteSource& file, RuleBook& book, std::string_view name) {
  DataLines lines(file, 5);
  std::vector<Rule>& rules = book.readRules;
  // Slot 0 stays and the rules of an earlier reading go; the view is set again at once because it
  // would still span the old length.
  rules.resize(1);
  book.rules = rules;
  while (lines.Next()) {
    // Tested before the field count, so that a short remark does not stop the program. The ";"
    // must stand at position 1: after a blank it begins a field of a rule.
    if (lines.Line().At(1) == ';') continue;
    if (lines.FieldCount() < 5) StopAtTooFewFields(name, lines);

    // Adding a rule may move the storage, which leaves book.rules on freed memory until it is set
    // again below.
    Rule& rule = rules.emplace_back();
    rule.inSignature.Assign(lines.Text(1));
    rule.inPattern.Assign(lines.Text(2));
    rule.outSignature.Assign(lines.Text(3));
    rule.outPattern.Assign(lines.Text(4));
    rule.procedure.Assign(lines.Text(5));
    PlanRule(rule);
    // The rules read stay in view when a later line stops the reading.
    book.rules = rules;
  }
  return lines.End();
}

void ListRuleBook(const RuleBook& book, common::TextSink& outfile) {
  for (int k = 1; k <= book.Count(); ++k) ListRule(book.rules[k], k, outfile);
}

void PlanRule(Rule& rule) {
  const FormWord& pattern = rule.inPattern;
  rule.inStars = 0;
  bool slots = false;
  for (int i = 1; i <= pattern.Length(); ++i) {
    rule.inStars += pattern.At(i) == '*';
    slots = slots || IsSlotCharacter(pattern.At(i));
  }
  // "*ab" gives 1 and "ab*" gives 3; "1*" holds a slot and "**" two stars, so both give 0.
  rule.loneStar = rule.inStars == 1 && !slots ? pattern.Find('*') : 0;
  rule.outStar = rule.outPattern.Find('*');
  rule.outUsesSlots = rule.outPattern.Find('1') != 0;
  rule.knownProcedure = rule.procedure.View() == ".";
}

void ReportRuleBook(const RuleBook& book, common::ByteSink& console) {
  console.Write("n_pravil=");
  common::PutInt(console, book.Count());
  common::PutLineEnd(console);
}

std::string RuleBookFlaw(std::span<const Rule> rules) {
  if (rules.empty()) return "it holds no rule slot 0";
  if (rules.size() > static_cast<size_t>(INT32_MAX)) return "it holds too many rules";
  // Slot 0 is as the book makes it, and every rule as PlanRule plans its fields; the bytes are
  // compared, since a planned field as it stands may hold a byte no bool has.
  Rule planned{};
  if (std::memcmp(&rules[0], &planned, sizeof planned) != 0) return "its rule slot 0 is not empty";
  for (size_t k = 1; k < rules.size(); ++k) {
    std::memcpy(&planned, &rules[k], sizeof planned);
    // Must come before PlanRule, which walks the input pattern up to its stated length and would
    // run past the field if that were too large.
    if (!FieldsFit(planned)) {
      return "rule " + std::to_string(k) + " holds a field longer than it may be";
    }
    PlanRule(planned);
    if (std::memcmp(&rules[k], &planned, sizeof planned) != 0) {
      return "rule " + std::to_string(k) + " is not planned as its fields say";
    }
  }
  return {};
}

}  // namespace analyzer
