// The analyzer as a program: its files' usual names, the code locations of their fatal stops, and
// its work from the command line.
#pragma once

#include <cstdint>
#include <string_view>

#include "arguments.h"
#include "byte_stream.h"

namespace analyzer {

inline constexpr std::string_view kDictionaryFile = "slovarh.txt";
inline constexpr std::string_view kRulesFile = "pravila.txt";
inline constexpr std::string_view kReportFile = "protokol.txt";

// Code segments that the fatal stop prints, one per file; the console's stands for the analyzer
// as a whole where no file is at fault.
inline constexpr uint16_t kConsoleSegment = 0x1000;
inline constexpr uint16_t kInfileSegment = 0x1001;
inline constexpr uint16_t kOutfileSegment = 0x1002;
inline constexpr uint16_t kDictionarySegment = 0x1003;
inline constexpr uint16_t kRulesSegment = 0x1004;
inline constexpr uint16_t kReportSegment = 0x1005;
inline constexpr uint16_t kTableSegment = 0x1006;
inline constexpr uint16_t kStreamSegment = 0x1007;
inline constexpr uint16_t kPageSegment = 0x1008;

void RunAnalyzer(const common::Arguments& arguments, common::ByteSink& console);

}  // namespace analyzer
