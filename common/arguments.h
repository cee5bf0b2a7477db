// Command-line words: each argument is one word as the system passes it, so a file name may hold
// blanks; an argument that is empty or holds only bytes 0x00 to 0x20 is passed over, as a DOS
// prompt never gives one. Word 0 is the full path of the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

class Arguments {
 public:
  Arguments(std::string programPath, const std::vector<std::string_view>& texts);
  static Arguments FromCommandLine(int argc, char** argv);

  // The number of words after word 0.
  int Count() const { return static_cast<int>(words_.size()) - 1; }
  // Word 0 is the program's path; a word asked for beyond the count is the empty string.
  std::string_view Get(int index) const {
    return index >= 0 && index < static_cast<int>(words_.size()) ? std::string_view(words_[index])
                                                                 : std::string_view();
  }
  // A single word "--help", "-h" or "/?".
  bool AsksForHelp() const;
  // How many arguments were passed over as empty or blank, for an explanation of a word count.
  int PassedOver() const { return passedOver_; }

 private:
  std::vector<std::string> words_;
  int passedOver_ = 0;
};

// The full path of this program's executable as the system reports it, or the path it was
// started by, made absolute.
std::string ProgramPath(const char* startedAs);

}  // namespace common
