// A dictionary or rules file in UTF-8, read as the CP866 bytes of its characters. A byte order
// mark at its very start, which Windows editors write, is passed over. The bytes after a 0x1A,
// which ends the text, are given as they stand: they are only looked at, never read as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_stream.h"

namespace analyzer {

class Utf8DataFile final : public common::ByteSource {
 public:
  // The file's name begins the stop for a character it may not hold.
  Utf8DataFile(common::ByteSource& file, std::string_view name) : file_(file), name_(name) {
    SetSizeHint(file.SizeHint());
  }

 private:
  // Decodes what the file gives, up to the first character that CP866 lacks or the first byte
  // outside a well-formed character; reading on from there stops the program with
  // "<name>: stroka N - ne CP866 !!!" or "<name>: stroka N - ne UTF-8 !!!", N the physical line.
  bool Refill() override;
  // Takes the file's next window behind the bytes of a character its last one cut short.
  bool Stage();
  // Decodes staged characters into the buffer from `used` on, up to its end, the staged bytes'
  // end, a character CP866 lacks or the 0x1A; returns the buffer's bytes.
  size_t DecodeStaged(size_t used);
  // Counts the lines that decoded bytes end.
  void CountLines(std::string_view decoded);
  // Passes over a byte order mark at the start of the file, once its first character is staged.
  void PassOverByteOrderMark();
  // Gives the bytes after the 0x1A as they stand.
  bool PassOnAsTheyStand();
  [[noreturn]] void StopAtForeignCharacter() const;

  common::ByteSource& file_;
  std::string name_;
  std::vector<char> staged_;
  size_t next_ = 0;       // the first staged byte not decoded
  size_t decodable_ = 0;  // the staged bytes that end on a whole character
  int64_t line_ = 1;      // the line of the next character
  bool afterCr_ = false;
  bool foreign_ = false;     // the next character is one CP866 lacks, or a byte outside one
  bool started_ = false;     // the start of the file is staged
  bool markedUtf8_ = false;  // the file began with a byte order mark
  bool endOfText_ = false;   // the 0x1A that ends the text is decoded
  char buffer_[4096];
};

}  // namespace analyzer
