// The code segments that the fatal stop prints, one per file of a job; the console's stands for
// the analyzer as a whole where no file is at fault.
#pragma once

#include <cstdint>

namespace analyzer {

inline constexpr uint16_t kConsoleSegment = 0x1000;
inline constexpr uint16_t kInfileSegment = 0x1001;
inline constexpr uint16_t kOutfileSegment = 0x1002;
inline constexpr uint16_t kDictionarySegment = 0x1003;
inline constexpr uint16_t kRulesSegment = 0x1004;
inline constexpr uint16_t kReportSegment = 0x1005;
inline constexpr uint16_t kTableSegment = 0x1006;
inline constexpr uint16_t kStreamSegment = 0x1007;
inline constexpr uint16_t kPageSegment = 0x1008;
inline constexpr uint16_t kImageSegment = 0x1009;

}  // namespace analyzer
