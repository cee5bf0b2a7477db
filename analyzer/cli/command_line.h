// The analyzer's command line: a word that begins with "--" is an option wherever it stands, up to
// a word "--" alone; the other words are infile, outfile and any third word, which switches the
// debug mode on.
#pragma once

#include <cstdint>
#include <string_view>

#include "analyzer/data/data_files.h"
#include "analyzer/search/search_setup.h"
#include "common/arguments.h"

namespace analyzer {

inline constexpr std::string_view kUsage = "Obr.: progr infile outfile [/otlad].";
// What the help gives after the usage text: one line for each option, within 80 columns.
inline constexpr std::string_view kOptionsHelp =
    "  --utf8             read and write UTF-8 instead of CP866\r\n"
    "  --jobs=N           analyze N stretches at once (default: one per processor)\r\n"
    "  --max-forms=N      end a word's search after N forms (default: 1000000)\r\n"
    "  --quiet            no progress lines and no lines about the data loaded\r\n"
    "  --stats            count the words analyzed, found and not found\r\n"
    "  --dictionary=PATH  read the dictionary from PATH, not slovarh.txt\r\n"
    "  --rules=PATH       read the rules from PATH, not pravila.txt\r\n"
    "  --report=PATH      write the usage report to PATH, not protokol.txt\r\n"
    "  --table=PATH       write the word table (UTF-8, tab-separated) to PATH\r\n"
    "  --json=PATH        write the word stream (a JSON line a word) to PATH\r\n"
    "  --html=PATH        write the page (one HTML file: text, trees, table) to PATH\r\n"
    "  --help             write this help\r\n"
    "  --version          write the version\r\n"
    "  --                 end the options: later words are files or the debug word";

// What a command line asks for; its names are views of the words of the arguments read.
struct CommandLine {
  std::string_view infile, outfile;
  bool debugMode = false;
  bool utf8 = false;
  bool quiet = false;
  bool stats = false;
  int jobs = 0;  // 0: one for every processor the program may use
  int64_t maxForms = kDefaultMaxForms;
  std::string_view dictionary = kDictionaryFile;
  std::string_view rules = kRulesFile;
  std::string_view report = kReportFile;
  // Empty: the file is not written.
  std::string_view table, json, html;
};

// Reads the options from left to right; the first of "--help" (or a single "-h" or "/?"),
// "--version" and an option it does not know or whose value it cannot take decides: the help or
// the version line with status 0, "neizw. opcija <word> !!!" with the failure status. Then a
// wrong count of the other words stops with the usage text and the failure status. Every stop
// comes before anything opens.
CommandLine ReadCommandLine(const common::Arguments& arguments);

}  // namespace analyzer
