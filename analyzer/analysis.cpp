#include "analysis.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "analyzer.h"
#include "files.h"
#include "lexicon.h"
#include "rule_book.h"
#include "scanner.h"
#include "stops.h"
#include "usage_report.h"

namespace analyzer {

namespace {

using Input = RunFiles::Input;
using Output = RunFiles::Output;

// Does a step that fills a table; when the memory the program may use cannot hold it, that is
// the fatal stop 203 at the table's location, with what could not be held as its explanation.
template <typename Step>
void Holding(uint16_t segment, std::string explanation, Step step) {
  // Made before the step, so that telling of a full memory needs none.
  const auto stop = [&] {
    common::FatalStop(common::kOutOfMemory, common::SiteOf(segment, common::FileOp::kHold),
                      std::move(explanation));
  };
  try {
    step();
  } catch (const std::bad_alloc&) {
    stop();
  } catch (const std::length_error&) {
    stop();
  }
}

void LoadLexicon(RunFiles& files, common::ByteSource& dictionary, Lexicon& lexicon,
                 common::ByteSink& console) {
  ReadLexicon(dictionary, lexicon);
  files.Close(Input::kDictionary);
  FinishLexicon(lexicon, console);
}

void LoadRuleBook(RunFiles& files, common::ByteSource& rules, RuleBook& book, bool debugMode,
                  common::ByteSink& outfile, common::ByteSink& console) {
  ReadRuleBook(rules, book, debugMode, outfile);
  files.Close(Input::kRules);
  ReportRuleBook(book, console);
}

}  // namespace

void RunAnalysis(RunFiles& files, common::ByteSink& console, const AnalysisSettings& settings) {
  // Every input opens before outfile is made, so that a missing or mistyped one leaves it alone.
  common::ByteSource& dictionary = files.Open(Input::kDictionary);
  common::ByteSource& rules = files.Open(Input::kRules);
  common::ByteSource& text = files.Open(Input::kText);
  common::ByteSink& outfile = files.Create(Output::kOutfile);
  const auto lexicon = std::make_unique<Lexicon>();
  Holding(kDictionarySegment, "slovarh.txt: not enough memory to hold the dictionary",
          [&] { LoadLexicon(files, dictionary, *lexicon, console); });
  const auto book = std::make_unique<RuleBook>();
  Holding(kRulesSegment, "pravila.txt: not enough memory to hold the rules",
          [&] { LoadRuleBook(files, rules, *book, settings.debugMode, outfile, console); });

  std::unique_ptr<Derivation> search;
  Holding(kAnalyzerSegment, "not enough memory to hold the indexes of the dictionary and the rules",
          [&] {
            search = std::make_unique<Derivation>(*lexicon, *book, settings.debugMode,
                                                  settings.search, outfile, console);
          });
  ScanText(text, outfile, console, *search);
  files.Close(Output::kOutfile);
  files.Close(Input::kText);
  WriteUsageReport(*lexicon, files.Create(Output::kReport));
  files.Close(Output::kReport);
}

}  // namespace analyzer
