#include "command_line.h"

#include <charconv>
#include <limits>
#include <string>

#include "stops.h"

namespace analyzer {

namespace {

// "<name>N" with N a whole number from 1, as "--jobs=N" and "--max-forms=N".
template <typename Number>
bool ReadCount(std::string_view word, std::string_view name, Number& count) {
  if (!word.starts_with(name)) return false;
  const std::string_view value = word.substr(name.size());
  Number number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || value.front() == '-' || error != std::errc() ||
      end != value.data() + value.size() || number < 1) {
    return false;
  }
  count = number;
  return true;
}

void ReadOption(std::string_view word, CommandLine& line) {
  if (word == "--utf8") {
    line.utf8 = true;
  } else if (!ReadCount(word, "--jobs=", line.jobs) &&
             !ReadCount(word, "--max-forms=", line.maxForms)) {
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
