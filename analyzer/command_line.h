// The analyzer's command line: options (words that begin with "--") before infile, then
// infile, outfile and any third word, which switches the debug mode on.
#pragma once

#include <cstdint>
#include <string_view>

#include "arguments.h"
#include "search_setup.h"

namespace analyzer {

inline constexpr std::string_view kUsage = "Obr.: progr infile outfile [/otlad].";
// What the help words give after the usage text: the options.
inline constexpr std::string_view kOptionsHelp =
    "  --utf8    infile, slovarh.txt and pravila.txt are UTF-8; outfile, protokol.txt and the\r\n"
    "            console are written in UTF-8\r\n"
    "  --jobs=N  analyze N stretches of the text at once (N from 1; without it, one for every\r\n"
    "            processor the program may use)\r\n"
    "  --max-forms=N\r\n"
    "            end a word's search where it has searched N forms (N from 1; without it,\r\n"
    "            1000000)";

struct CommandLine {
  std::string_view infile, outfile;
  bool debugMode = false;
  bool utf8 = false;
  int jobs = 0;  // 0: one for every processor the program may use
  int64_t maxForms = kDefaultMaxForms;
};

// Stops with the help text (status 0) for a single help word, with the usage text for a wrong
// count of words after the options, and with "neizw. opcija <word> !!!" for an option it does not
// know or a value it cannot take; the last two with the failure status, before anything opens.
CommandLine ReadCommandLine(const common::Arguments& arguments);

}  // namespace analyzer
