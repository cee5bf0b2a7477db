// The analyzer's command line: a word that begins with "--" is an option wherever it stands, up to
// a word "--" alone; the other words are infile, outfile and any third word, which switches the
// debug mode on. Infile "-" is standard input; outfile "-", or "-" as the file of an option that
// names a file to write, is standard output.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "analyzer/data/data_files.h"
#include "common/arguments.h"
#include "common/text_encoding.h"
#include "cp_tools/analyzer.h"

namespace analyzer {

inline constexpr std::string_view kUsage = "Obr.: progr infile outfile [/otlad].";
// What a command line asks for; its names are views of the words of the arguments read.
struct CommandLine {
  std::string_view infile, outfile;
  bool debugMode = false;
  std::string_view debugWord;  // the third word, where there is one
  common::TextEncoding encoding = common::TextEncoding::kCp866;  // --utf8, --encoding=NAME
  bool quiet = false;
  bool stats = false;
  bool guess = false;
  int jobs = 0;  // 0: one for every processor the program may use
  int64_t maxForms = cp_tools::kDefaultMaxForms;
  std::string_view dictionary = kDictionaryFile;
  std::string_view rules = kRulesFile;
  std::string_view report = kReportFile;
  bool noReport = false;  // no report is written, whatever names it
  // Empty: the file is not written.
  std::string_view table, json, html;
  // Where the image of the data is written, with no text read (--prepare), or read in place of
  // the data files (--data); empty: none.
  std::string_view prepare, data;
  // With --outdir=DIR, every word besides the options is an infile, and each infile's outfile is
  // DIR/<its last path component>; infile is the first of them, outfile empty.
  std::string_view outdir;
  std::vector<std::string_view> infiles;
};

// Reads the options from left to right; the first of "--help" (or a single "-h" or "/?"),
// "--version" and an option it does not know or whose value it cannot take decides: the help or
// the version line with status 0, "neizw. opcija <word> !!!" with the failure status (an option
// that takes a value given without its "=" is told how to give it). Then a wrong count of the
// other words stops with the usage text and the failure status, and an explanation that counts
// the empty arguments passed over too (with --outdir, no word at all). "--debug" switches the
// debug mode on as a third word does. Every stop comes before anything opens. --prepare takes no
// other words, and --data goes with neither --prepare nor the options that name the data files.
CommandLine ReadCommandLine(const common::Arguments& arguments);

}  // namespace analyzer
