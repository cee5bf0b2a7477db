// Test text is written in UTF-8 and turned into the CP866 bytes the programs read.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// ASCII stays as it is; Cyrillic letters (with Ё and ё) become their CP866 bytes. Any other
// character is a mistake in the test and aborts it.
std::string Cp866(std::string_view utf8);

}  // namespace testing_support
