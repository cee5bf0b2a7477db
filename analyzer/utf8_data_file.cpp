#include "utf8_data_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cp866_utf8.h"
#include "line_reader.h"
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
  PassOverByteOrderMark();
  return decodable_ != 0;
}

void Utf8DataFile::PassOverByteOrderMark() {
  if (started_) return;
  started_ = true;
  constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
  if (std::string_view(staged_.data(), decodable_).starts_with(kByteOrderMark)) {
    next_ = kByteOrderMark.size();
  }
}

bool Utf8DataFile::Refill() {
  if (endOfText_) return PassOnAsTheyStand();
  if (foreign_) StopAtForeignCharacter();
  size_t used = 0;
  while (used < sizeof buffer_ && !foreign_ && !endOfText_) {
    if (next_ == decodable_ && !Stage()) break;
    while (next_ < decodable_ && used < sizeof buffer_ && !endOfText_) {
      const TextCharacter character =
          NextTextCharacter({staged_.data() + next_, decodable_ - next_});
      if (character.cp866 < 0) {
        foreign_ = true;
        break;
      }
      const char byte = static_cast<char>(character.cp866);
      buffer_[used++] = byte;
      next_ += static_cast<size_t>(character.length);
      // The lines as the line reader cuts them: a CR ends one, and an LF that follows no CR.
      if (byte == '\r' || (byte == '\n' && !afterCr_)) ++line_;
      afterCr_ = byte == '\r';
      endOfText_ = byte == common::kEndOfText;
    }
  }
  // What comes before a character CP866 lacks is read first.
  if (used == 0 && foreign_) StopAtForeignCharacter();
  SetWindow(buffer_, buffer_ + used);
  return used != 0;
}

bool Utf8DataFile::PassOnAsTheyStand() {
  if (next_ < staged_.size()) {
    SetWindow(staged_.data() + next_, staged_.data() + staged_.size());
    next_ = staged_.size();
    return true;
  }
  if (file_.AtEnd()) return false;
  // The file's window stays as it is until it is asked for more, which only this does.
  const std::string_view window = file_.Window();
  SetWindow(window.data(), window.data() + window.size());
  file_.Skip(window.size());
  return true;
}

void Utf8DataFile::StopAtForeignCharacter() const {
  const std::string_view rest(staged_.data() + next_, decodable_ - next_);
  const common::Utf8Character character = common::DecodeUtf8(rest);
  const std::string line = name_ + ": stroka " + std::to_string(line_);
  const std::string where = name_ + ": line " + std::to_string(line_);
  char code[16];
  if (character.length == 0) {
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(rest.front()));
    common::OrderlyStop(line + " - ne UTF-8 !!!",
                        where + " holds a byte that is not UTF-8 (" + code +
                            "); save the file as UTF-8, or run without --utf8 if it is CP866");
  }
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character.character));
  common::OrderlyStop(line + " - ne CP866 !!!",
                      where + " holds " + code +
                          ", a character CP866 lacks; the data may hold only characters of CP866");
}

}  // namespace analyzer
