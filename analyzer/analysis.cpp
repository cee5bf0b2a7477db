#include "analysis.h"

#include <memory>

#include "lexicon.h"
#include "rule_book.h"
#include "scanner.h"
#include "usage_report.h"

namespace analyzer {

namespace {

using Input = RunFiles::Input;
using Output = RunFiles::Output;

void LoadLexicon(RunFiles& files, Lexicon& lexicon, common::ByteSink& console) {
  ReadLexicon(files.Open(Input::kDictionary), lexicon);
  files.Close(Input::kDictionary);
  FinishLexicon(lexicon, console);
}

void LoadRuleBook(RunFiles& files, RuleBook& book, bool debugMode, common::ByteSink& outfile,
                  common::ByteSink& console) {
  ReadRuleBook(files.Open(Input::kRules), book, debugMode, outfile);
  files.Close(Input::kRules);
  ReportRuleBook(book, console);
}

}  // namespace

void RunAnalysis(RunFiles& files, common::ByteSink& console, const AnalysisSettings& settings) {
  common::ByteSink& outfile = files.Create(Output::kOutfile);
  const auto lexicon = std::make_unique<Lexicon>();
  LoadLexicon(files, *lexicon, console);
  const auto book = std::make_unique<RuleBook>();
  LoadRuleBook(files, *book, settings.debugMode, outfile, console);
  common::ByteSource& text = files.Open(Input::kText);

  const auto search = std::make_unique<Derivation>(*lexicon, *book, settings.debugMode,
                                                   settings.search, outfile, console);
  ScanText(text, outfile, console, *search);
  files.Close(Output::kOutfile);
  files.Close(Input::kText);
  WriteUsageReport(*lexicon, files.Create(Output::kReport));
  files.Close(Output::kReport);
}

}  // namespace analyzer
