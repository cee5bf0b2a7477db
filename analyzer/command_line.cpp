#include "command_line.h"

#include <charconv>
#include <limits>
#include <string>

#include "stops.h"

namespace analyzer {

namespace {

// "--jobs=N" with N a whole number from 1.
bool ReadJobs(std::string_view word, int& jobs) {
  constexpr std::string_view kJobs = "--jobs=";
  if (!word.starts_with(kJobs)) return false;
  const std::string_view value = word.substr(kJobs.size());
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || value.front() == '-' || error != std::errc() ||
      end != value.data() + value.size() || number < 1) {
    return false;
  }
  jobs = number;
  return true;
}

void ReadOption(std::string_view word, CommandLine& line) {
  if (word == "--utf8") {
    line.utf8 = true;
  } else if (!ReadJobs(word, line.jobs)) {
    common::OrderlyStop("neizw. opcija " + std::string(word) + " !!!");
  }
}

}  // namespace

CommandLine ReadCommandLine(const common::Arguments& arguments) {
  if (arguments.AsksForHelp()) {
    common::OrderlyStop(std::string(kUsage) + "\r\n" + std::string(kOptionsHelp), {},
                        common::kSuccessStatus);
  }
  CommandLine line;
  int first = 1;
  for (; first <= arguments.Count() && arguments.Get(first).starts_with("--"); ++first) {
    ReadOption(arguments.Get(first), line);
  }
  const int words = arguments.Count() - first + 1;
  if (words < 2 || words > 3) common::OrderlyStop(kUsage);
  line.infile = arguments.Get(first);
  line.outfile = arguments.Get(first + 1);
  line.debugMode = !arguments.Get(first + 2).empty();
  return line;
}

}  // namespace analyzer
