// Which encoding a data file is read in, character by character from the table of well-formed
// UTF-8: the reference that the load's look ahead is proven against.
#pragma once

#include <string_view>

namespace reference {

// Whether a data file is read as UTF-8: it begins with a byte order mark, or its text, up to a
// 0x1A, is well-formed UTF-8 with a Russian letter in it.
bool PlainShowsUtf8(std::string_view file);

}  // namespace reference
