#include "utf8_data_file.h"

#include <cstring>

#include "stops.h"
#include "utf8_text.h"

namespace analyzer {

bool Utf8DataFile::Stage() {
  staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(next_));
  next_ = 0;
  decodable_ = 0;
  // A window may hold nothing but the beginning of a character: read on until one is whole.
  while (decodable_ == 0 && !file_.AtEnd()) {
    const std::string_view window = file_.Window();
    staged_.insert(staged_.end(), window.begin(), window.end());
    file_.Skip(window.size());
    const std::string_view bytes(staged_.data(), staged_.size());
    decodable_ = bytes.size() - (file_.AtEnd() ? 0 : CutCharacterLength(bytes));
  }
  // At the end of the file a character cut short is bytes outside a character.
  if (file_.AtEnd()) decodable_ = staged_.size();
  return decodable_ != 0;
}

bool Utf8DataFile::Refill() {
  if (foreign_) StopAtForeignCharacter();
  size_t used = 0;
  while (used < sizeof buffer_ && !foreign_) {
    if (next_ == decodable_ && !Stage()) break;
    for (; next_ < decodable_ && used < sizeof buffer_; ++used) {
      const TextCharacter character =
          NextTextCharacter({staged_.data() + next_, decodable_ - next_});
      if (character.cp866 < 0) {
        foreign_ = true;
        break;
      }
      const char byte = static_cast<char>(character.cp866);
      buffer_[used] = byte;
      next_ += static_cast<size_t>(character.length);
      // The lines as the line reader cuts them: a CR ends one, and an LF that follows no CR.
      if (byte == '\r' || (byte == '\n' && !afterCr_)) ++line_;
      afterCr_ = byte == '\r';
    }
  }
  // What comes before a character CP866 lacks is read first.
  if (used == 0 && foreign_) StopAtForeignCharacter();
  SetWindow(buffer_, buffer_ + used);
  return used != 0;
}

void Utf8DataFile::StopAtForeignCharacter() const {
  common::OrderlyStop(name_ + ": stroka " + std::to_string(line_) + " - ne CP866 !!!");
}

}  // namespace analyzer
