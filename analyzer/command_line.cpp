/*
 * Turns the program's words into a CommandLine, or ends the run through common::OrderlyStop, which
 * does not return. A request for help is answered first, then leading options are read one by one
 * into the result, and the words left over are counted before they are taken as file names. A
 * repeated option overwrites its earlier value.
 */
#include "command_line.h"

#include <charconv>
#include <limits>
#include <string>

#include "stops.h"

namespace analyzer {

namespace {

[[noreturn]] void RefuseOption(std::string_view word, std::string_view why) {
  common::OrderlyStop("neizw. opcija " + std::string(word) + " !!!",
                      std::string(word) + ": " + std::string(why));
}

// The value of an option "<name>N" that must be a whole number from 1; what it counts names it in
// the stop for any other value.
template <typename Number>
void ReadWholeNumberFrom1(std::string_view word, std::string_view name, std::string_view counted,
                          Number& number) {
  const std::string_view value = word.substr(name.size());
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Tested first because from_chars leaves number unchanged on overflow, and the user should learn
  // the upper limit.
  if (error == std::errc::result_out_of_range) {
    RefuseOption(word, std::string(counted) + " is a whole number from 1 to " +
                           std::to_string(std::numeric_limits<Number>::max()));
  }
  // The comparison with the end refuses trailing characters: "4x" parses as 4 but stops before the
  // x.
  if (value.empty() || value.front() == '-' || error != std::errc() ||
      end != value.data() + value.size() || number < 1) {
    RefuseOption(word, std::string(counted) + " is a whole number from 1");
  }
}

void ReadOption(std::string_view word, CommandLine& line) {
  constexpr std::string_view kJobs = "--jobs=";
  constexpr std::string_view kMaxForms = "--max-forms=";
  if (word == "--utf8") {
    line.utf8 = true;
  } else if (word.starts_with(kJobs)) {
    ReadWholeNumberFrom1(word, kJobs, "the number of jobs", line.jobs);
  } else if (word.starts_with(kMaxForms)) {
    ReadWholeNumberFrom1(word, kMaxForms, "the bound on a word's forms", line.maxForms);
  } else {
    RefuseOption(word, "there is no such option; analyzer --help lists them");
  }
}

// What the words after the options should have been.
std::string UsageExplanation(int words) {
  return std::to_string(words) + (words == 1 ? " word" : " words") +
         " given besides the options, where infile, outfile and an optional debug word are wanted; "
         "analyzer --help shows the command line";
}

}  // namespace

CommandLine ReadCommandLine(const common::Arguments& arguments) {
  if (arguments.AsksForHelp()) {
    common::OrderlyStop(std::string(kUsage) + "\r\n" + std::string(kOptionsHelp), {},
                        common::kSuccessStatus);
  }
  CommandLine line;
  int first = 1;
  // The first word without "--" ends the options, so in "a b --utf8" the last word counts as a
  // third word and switches debug mode on.
  for (; first <= arguments.Count() && arguments.Get(first).starts_with("--"); ++first) {
    ReadOption(arguments.Get(first), line);
  }
  // For "--utf8 a b", Count() is 3 and first is 2, which gives 2 words.
  const int words = arguments.Count() - first + 1;
  if (words < 2 || words > 3) common::OrderlyStop(kUsage, UsageExplanation(words));
  line.infile = arguments.Get(first);
  line.outfile = arguments.Get(first + 1);
  // With two words this index is one past Count(), so debug mode stays off only if Get gives an
  // empty view there.
  line.debugMode = !arguments.Get(first + 2).empty();
  return line;
}

}  // namespace analyzer
