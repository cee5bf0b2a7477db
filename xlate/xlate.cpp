#include "xlate.h"

#include <string>

#include "conversion.h"
#include "run_log.h"
#include "stops.h"
#include "table_display.h"

namespace xlate {

std::string ProgramDirectory(std::string_view programPath) {
  // From the next-to-last character back to the first; the last is not examined.
  const size_t separator = programPath.size() < 2
                               ? std::string_view::npos
                               : programPath.find_last_of("\\/", programPath.size() - 2);
  if (separator == std::string_view::npos) {
    common::OrderlyStop("ProgName: s=" + std::string(programPath) + " - !!!");
  }
  return std::string(programPath.substr(0, separator + 1));
}

std::string InstalledSamplePath(std::string_view programDirectory, std::string_view name) {
  return std::string(programDirectory).append(kInstalledSamples).append(name);
}

void RunXlate(const common::Arguments& arguments, common::ByteSink& console,
              common::ByteSource& keyboard) {
  if (arguments.AsksForHelp()) common::OrderlyStop(kUsage, {}, common::kSuccessStatus);
  if (arguments.Count() != 5) common::OrderlyStop(kUsage);

  // The record comes before any other test of argument 1.
  if (arguments.Get(1).find('n') == std::string_view::npos) {
    WriteRunRecord(arguments);
  }

  const KeyString keys(arguments.Get(1));
  if (keys.IsEmpty() || keys.At(1) != '-') common::OrderlyStop(kNoDash);
  const bool debugMode = keys.Find('d') != 0;
  const bool currentDirectory = keys.Find('c') != 0;
  const std::string sampleDirectory =
      currentDirectory ? std::string() : ProgramDirectory(arguments.Get(0));
  const auto locate = [&](std::string_view name) {
    return SampleLocation{
        sampleDirectory + std::string(name),
        currentDirectory ? std::string() : InstalledSamplePath(sampleDirectory, name)};
  };

  const ConversionTables tables =
      BuildTables(locate(arguments.Get(2)), locate(arguments.Get(3)), debugMode);
  if (debugMode) {
    ShowTables(console, tables);
    WaitForEnter(console, keyboard);
  }
  ConvertFile(arguments.Get(4), arguments.Get(5), tables.forward);
}

}  // namespace xlate
