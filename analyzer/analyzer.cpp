#include "analyzer.h"

#include <string>

#include "files.h"
#include "scanner.h"
#include "stops.h"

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

// The derivation search joins here.
class NoSearch final : public WordSearch {
 public:
  void Run(const WordForm&) override {}
};

}  // namespace

void RunAnalyzer(const common::Arguments& arguments, common::ByteSink& console) {
  if (arguments.AsksForHelp()) common::OrderlyStop(kUsage, common::kSuccessStatus);
  if (arguments.Count() < 2 || arguments.Count() > 3) common::OrderlyStop(kUsage);
  [[maybe_unused]] const bool debugMode = !arguments.Get(3).empty();
  RefuseClashingOutfile(arguments.Get(1), arguments.Get(2));

  common::OutFile outfile(kOutfileSegment);
  outfile.Create(arguments.Get(2));
  common::InFile infile(kInfileSegment);
  infile.Open(arguments.Get(1));

  NoSearch search;
  ScanText(infile, outfile, console, search);
  outfile.Close();
  infile.Close();
}

}  // namespace analyzer
