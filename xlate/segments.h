// Code segments that xlate's fatal stops print, one per file (the analyzer uses 0x1000 upward).
#pragma once

#include <cstdint>

namespace xlate {

inline constexpr uint16_t kConsoleSegment = 0x2000;
inline constexpr uint16_t kKeyboardSegment = 0x2001;
inline constexpr uint16_t kSample1Segment = 0x2002;
inline constexpr uint16_t kSample2Segment = 0x2003;
inline constexpr uint16_t kInputSegment = 0x2004;
inline constexpr uint16_t kOutputSegment = 0x2005;
inline constexpr uint16_t kRunLogSegment = 0x2006;

}  // namespace xlate
