// The display of both tables in debug mode, and the wait for Enter after it.
#pragma once

#include <string_view>

#include "common/byte_stream.h"
#include "xlate/tables.h"

namespace xlate {

inline constexpr std::string_view kEnterPrompt = "ENTER dl`a prodolzh.";

// The values 32 to 255 in 14 rows of 16, each row followed by the forward and the back entries
// of those values, every byte written raw; 17 line ends in all.
void ShowTables(common::ByteSink& console, const ConversionTables& tables);

// Writes the prompt, hands the console on, and reads one line from the keyboard: up to a CR, an
// LF or a 0x1A byte, or to the end of the input.
void WaitForEnter(common::ByteSink& console, common::ByteSource& keyboard);

}  // namespace xlate
