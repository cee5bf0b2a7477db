// The rule-book loader, the matcher and the rule application on one fuzzed rules file and a few
// fuzzed word forms; every form a rule derives is tried again, a bounded number of times. The
// rule index must find exactly the rules that match, with the same bindings.
#include <memory>
#include <string>
#include <vector>

#include "analyzer/data/fields.h"
#include "analyzer/data/rule_book.h"
#include "analyzer/search/matcher.h"
#include "analyzer/search/rule_application.h"
#include "analyzer/search/rule_index.h"
#include "common/line_reader.h"
#include "common/stops.h"
#include "fuzz/fuzz_support.h"
#include "reference/plain_search.h"

namespace {

using analyzer::RuleBook;
using analyzer::RuleIndex;
using analyzer::WordForm;
using fuzzing::Require;

// Forms tried in all, given and derived together: enough to reach derived words of derived
// words, few enough that 200 rules stay fast.
constexpr size_t kMostForms = 24;

// Each line of the forms part: a word, then a signature.
std::vector<WordForm> ReadForms(std::string_view bytes) {
  std::vector<WordForm> forms;
  common::MemorySource source(bytes);
  common::LineReader reader(source);
  common::TextLine line;
  while (!reader.AtEnd() && forms.size() < kMostForms / 2) {
    reader.ReadLine(line);
    analyzer::Field fields[2];
    const int found = analyzer::CutFields(line, 2, fields);
    WordForm form;
    if (found >= 1) form.word.Assign(analyzer::FieldText(line, fields[0]));
    if (found >= 2) form.signature.Assign(analyzer::FieldText(line, fields[1]));
    forms.push_back(form);
  }
  return forms;
}

bool IsCandidate(const RuleIndex& index, const WordForm& form, int k) {
  return reference::IsCandidate(index.CandidatesFor(form), k);
}

// Applies rule k where it matched; a stop for an unknown procedure comes only then.
bool Applies(const analyzer::Rule& rule, int k, const analyzer::Bindings& bindings,
             WordForm& derived, common::TextSink& console) {
  try {
    analyzer::Apply(rule, k, bindings, derived, console);
    return true;
  } catch (const common::Stop& stop) {
    Require(!stop.IsFatal() && stop.message.starts_with("apply: neizw. procedura i=") &&
                rule.procedure.View() != ".",
            "only an unknown procedure stops the application of a rule");
    Require(stop.explanation.starts_with("rule " + std::to_string(k) + " of the rule book "),
            "the stop says on standard error which rule names the procedure");
    return false;
  }
}

void TryRules(const RuleBook& book, const RuleIndex& index, std::vector<WordForm> forms) {
  common::MemorySink written;
  common::TextSink console(written, common::TextEncoding::kCp866);
  for (size_t next = 0; next < forms.size(); ++next) {
    const WordForm form = forms[next];
    const analyzer::PackedForm packed = analyzer::PackForm(form);
    for (int k = 1; k <= book.Count(); ++k) {
      const analyzer::Rule& rule = book.rules[k];
      analyzer::Bindings walked, indexed;
      const bool matches = analyzer::MatchPattern({rule.inPattern, rule.inSignature}, form, walked);
      Require((IsCandidate(index, form, k) && index.Matches(k, form, packed, indexed)) == matches,
              "the rule index finds exactly the rules that match");
      if (matches) {
        Require(indexed.slots == walked.slots && indexed.star == walked.star,
                "the rule index binds as the matcher does");
      }
      WordForm derived;
      if (!matches || !Applies(rule, k, walked, derived, console)) continue;
      Require(derived.signature == rule.outSignature,
              "the derived form takes the rule's signature");
      if (forms.size() < kMostForms) forms.push_back(derived);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzing::kMaxInputSize) return 0;
  const auto [rules, forms] = fuzzing::SplitInput<2>(fuzzing::BytesOf(data, size));
  const auto book = std::make_unique<RuleBook>();
  common::MemorySource source(rules);
  try {
    analyzer::ReadRuleBook(source, *book);
  } catch (const common::Stop& stop) {
    Require(!stop.IsFatal() && stop.status == common::kFailureStatus &&
                stop.message.starts_with("pravila.txt: "),
            "a bad rules file is an orderly stop that names the rules file");
    Require(stop.explanation.starts_with("pravila.txt: line "),
            "the stop says on standard error which line of the rules file is wrong");
    return 0;
  }
  common::MemorySink listed;
  common::TextSink listing(listed, common::TextEncoding::kCp866);
  analyzer::ListRuleBook(*book, listing);
  const auto index = std::make_unique<RuleIndex>();
  index->Build(*book);
  TryRules(*book, *index, ReadForms(forms));
  return 0;
}
