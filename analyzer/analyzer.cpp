#include "analyzer.h"

#include <memory>
#include <string>

#include "derivation.h"
#include "files.h"
#include "lexicon.h"
#include "rule_book.h"
#include "scanner.h"
#include "stops.h"
#include "usage_report.h"

namespace analyzer {

namespace {

// Creating outfile would empty the text, the dictionary or the rules, and the report would
// overwrite the output: such a run opens nothing.
void RefuseClashingOutfile(std::string_view infile, std::string_view outfile) {
  for (std::string_view name : {infile, kDictionaryFile, kRulesFile, kReportFile}) {
    if (common::SameFile(outfile, name)) {
      common::OrderlyStop("outfile = " + std::string(name) + " !!!");
    }
  }
}

void LoadLexicon(Lexicon& lexicon, common::ByteSink& console) {
  common::InFile file(kDictionarySegment);
  file.Open(kDictionaryFile);
  ReadLexicon(file, lexicon);
  file.Close();
  FinishLexicon(lexicon, console);
}

void LoadRuleBook(RuleBook& book, bool debugMode, common::ByteSink& outfile,
                  common::ByteSink& console) {
  common::InFile file(kRulesSegment);
  file.Open(kRulesFile);
  ReadRuleBook(file, book, debugMode, outfile);
  file.Close();
  ReportRuleBook(book, console);
}

void WriteReportFile(const Lexicon& lexicon) {
  common::OutFile report(kReportSegment);
  report.Create(kReportFile);
  WriteUsageReport(lexicon, report);
  report.Close();
}

}  // namespace

void RunAnalyzer(const common::Arguments& arguments, common::ByteSink& console) {
  if (arguments.AsksForHelp()) common::OrderlyStop(kUsage, common::kSuccessStatus);
  if (arguments.Count() < 2 || arguments.Count() > 3) common::OrderlyStop(kUsage);
  const bool debugMode = !arguments.Get(3).empty();
  RefuseClashingOutfile(arguments.Get(1), arguments.Get(2));

  common::OutFile outfile(kOutfileSegment);
  outfile.Create(arguments.Get(2));
  const auto lexicon = std::make_unique<Lexicon>();
  LoadLexicon(*lexicon, console);
  const auto entries = std::make_unique<EntryIndex>();
  entries->Build(*lexicon);
  const auto book = std::make_unique<RuleBook>();
  LoadRuleBook(*book, debugMode, outfile, console);
  const auto rules = std::make_unique<RuleIndex>();
  rules->Build(*book);
  common::InFile infile(kInfileSegment);
  infile.Open(arguments.Get(1));

  const auto cache = std::make_unique<RunCache>();
  cache->Reset(true);
  Derivation search(*lexicon, *entries, *rules, *cache, debugMode, outfile, console);
  ScanText(infile, outfile, console, search);
  outfile.Close();
  infile.Close();
  WriteReportFile(*lexicon);
}

}  // namespace analyzer
