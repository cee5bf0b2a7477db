/*
 * Turns the system's command line into the program's words, putting the full program path first
 * and counting the blank arguments it leaves out.
 */
#include "common/arguments.h"

#include <algorithm>

#include "common/files.h"
#include "common/system_calls.h"

namespace common {

namespace {

bool IsBlankOrControl(char byte) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and CP866 letters
  // would count as blanks.
  return static_cast<unsigned char>(byte) <= 0x20;
}

// Empty, or nothing but blanks and control bytes.
bool IsBlankOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsBlankOrControl);
}

}  // namespace

Arguments::Arguments(std::string programPath, const std::vector<std::string_view>& texts) {
  words_.push_back(std::move(programPath));
  for (std::string_view text : texts) {
    if (IsBlankOnly(text)) {
      ++passedOver_;
    } else {
      words_.emplace_back(text);
    }
  }
}

Arguments Arguments::FromCommandLine(int argc, char** argv) {
  const std::vector<std::string> words = sys::CommandLineWords(argc, argv);
  // Leaves out word 0, if there is one. The views point into `words`, which lives until the
  // constructor has copied them.
  const std::vector<std::string_view> texts(words.begin() + (words.empty() ? 0 : 1), words.end());
  return Arguments(ProgramPath(words.empty() ? "" : words.front().c_str()), texts);
}

bool Arguments::AsksForHelp() const {
  const std::string_view word = Get(1);
  return Count() == 1 && (word == "--help" || word == "-h" || word == "/?");
}

std::string ProgramPath(const char* startedAs) {
  std::string path = sys::ExecutablePath();
  return path.empty() ? NormalizePath(startedAs) : path;
}

}  // namespace common
