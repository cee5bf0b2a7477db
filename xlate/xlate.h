// The converter's run: command line, keys, sample directory, then the run log, the tables, the
// display and the conversion, in that order.
#pragma once

#include <string>
#include <string_view>

#include "common/arguments.h"
#include "common/bounded_string.h"
#include "common/files.h"
#include "xlate/tables.h"

namespace xlate {

inline constexpr std::string_view kUsage =
    "Obr.: progr kl`uchi examp1 examp2 infile outfile .\r\n"
    "  Examp* - po tipu:\r\n"
    "  XLATE CR kommentarii ^$^ <proizwol`n. simwoly>;\r\n"
    "  Kl`uchi - po tipu '-c', '-cd' i t.p.;\r\n"
    "  d - debug -> vse neizv. simv. zamen. na '-'\r\n"
    "      i risujutsa tablitsy perekodirovki.\r\n"
    "  c - current dir-ry (inache tabl. ishchet v katal., gde ekzeshnik).\r\n"
    "  n - ne zanos. zapis` w protokol.";

inline constexpr std::string_view kNoDash = "1-j param. ne nach. s '-'.";

using KeyString = common::BoundedString<10>;

// Argument 0, whole, up to and including its last "\" or "/" before its last character; stops
// the run with "ProgName: s=... - !!!" when there is none.
std::string ProgramDirectory(std::string_view programPath);

// Where an installed xlate keeps its samples, from the directory of its program: the share
// folder of the installation, named after the project.
inline constexpr std::string_view kInstalledSamples = "../share/" CP_TOOLS_SHARE_FOLDER "/";
// A sample in that folder, for a sample not beside the program.
std::string InstalledSamplePath(std::string_view programDirectory, std::string_view name);

// Input "-" is standard input and output "-" standard output, where the console is then turned
// to standard error; the wait for Enter reads standard input, unless that is the input.
void RunXlate(const common::Arguments& arguments, common::OutFile& console);

}  // namespace xlate
