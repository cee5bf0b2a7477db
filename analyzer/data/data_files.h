// The usual names of the analyzer's data files and of its usage report, in the current
// directory, where no option names others.
#pragma once

#include <string_view>

namespace analyzer {

inline constexpr std::string_view kDictionaryFile = "slovarh.txt";
inline constexpr std::string_view kRulesFile = "pravila.txt";
inline constexpr std::string_view kReportFile = "protokol.txt";

}  // namespace analyzer
