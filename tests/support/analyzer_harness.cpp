/*
 * Runs a dictionary, a rule file and a text held in memory through reading, indexing, searching
 * and reporting, and gathers the output in three memory sinks. Each stage works on objects the
 * earlier ones built, so their order is fixed. A stop thrown at any stage skips the remaining
 * ones, yet what the sinks had received by then is still returned.
 */
#include "analyzer_harness.h"

#include <memory>

#include "byte_stream.h"
#include "derivation.h"
#include "entry_index.h"
#include "lexicon.h"
#include "rule_book.h"
#include "rule_index.h"
#include "scanner.h"
#include "stops.h"
#include "text_output.h"
#include "usage_report.h"

namespace testing_support {

AnalyzerOutcome AnalyzeInMemory(const AnalyzerInputs& inputs) {
  using namespace analyzer;
  common::MemorySink outfile, console, report;
  AnalyzerOutcome outcome;
  try {
    const auto lexicon = std::make_unique<Lexicon>();
    common::MemorySource dictionary(inputs.dictionary);
    ReadLexicon(dictionary, *lexicon);
    FinishLexicon(*lexicon, console);
    const auto entries = std::make_unique<EntryIndex>();
    entries->Build(*lexicon, inputs.fastPath);
    const auto book = std::make_unique<RuleBook>();
    common::MemorySource ruleFile(inputs.rules);
    ReadRuleBook(ruleFile, *book, inputs.debugMode, outfile);
    ReportRuleBook(*book, console);
    const auto rules = std::make_unique<RuleIndex>();
    rules->Build(*book, inputs.fastPath);

    // One cache for every call: it is large, and emptying it is cheap.
    static const auto cache = std::make_unique<RunCache>();
    // The cache outlives the call, so it must be reset before this call's search uses it. Being
    // shared, it also means calls must not overlap on several threads.
    cache->Reset(inputs.fastPath);
    const auto search = std::make_unique<Derivation>(*lexicon, *entries, *rules, *cache,
                                                     inputs.debugMode, outfile, console);
    if (inputs.stepLimit >= 0) search->LimitSteps(inputs.stepLimit);
    common::MemorySource text(inputs.text);
    ScanText(text, outfile, console, *search);
    WriteUsageReport(*lexicon, report);
    // Set only once the report is written, so a run that stops earlier leaves it false.
    outcome.reported = true;
  } catch (const common::Stop& stop) {
    outcome.status = stop.status;
    common::PutLine(console, stop.message);
  }
  outcome.outfile = outfile.Bytes();
  outcome.console = console.Bytes();
  outcome.report = report.Bytes();
  return outcome;
}

}  // namespace testing_support
