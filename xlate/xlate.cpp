#include "xlate.h"

#include <string>

#include "conversion.h"
#include "run_log.h"
#include "stops.h"
#include "table_display.h"

namespace xlate {

DirectoryPath ProgramDirectory(std::string_view programPath) {
  const DirectoryPath path(programPath);
  // From the next-to-last character back to the first; the last is not examined.
  for (int position = path.Length() - 1; position >= 1; --position) {
    const char byte = path.At(position);
    if (byte == '\\' || byte == '/') return DirectoryPath(path.Sub(1, position));
  }
  common::OrderlyStop("ProgName: s=" + std::string(path.View()) + " - !!!");
}

SamplePath JoinSamplePath(const DirectoryPath& directory, std::string_view name) {
  SamplePath path(directory.View());
  path.Append(name);
  return path;
}

std::string InstalledSamplePath(const DirectoryPath& programDirectory, std::string_view name) {
  return std::string(programDirectory.View()).append(kInstalledSamples).append(name);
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
  const DirectoryPath sampleDirectory =
      currentDirectory ? DirectoryPath() : ProgramDirectory(arguments.Get(0));
  const auto locate = [&](std::string_view name) {
    return SampleLocation{
        JoinSamplePath(sampleDirectory, name),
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
