#include "analyzer/data/utf8_data_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "analyzer/text/utf8_text.h"
#include "common/cp866_utf8.h"
#include "common/line_reader.h"
#include "common/stops.h"

namespace analyzer {

namespace {

// Whether the eight bytes at `bytes` are ASCII, each its own CP866 byte, with no 0x1A among them,
// which would end the text.
bool IsPlainAscii(const char* bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  uint64_t eight;
  std::memcpy(&eight, bytes, 8);
  const uint64_t endOfText = eight ^ (kOnes * static_cast<uint8_t>(common::kEndOfText));
  const bool holdsEndOfText = ((endOfText - kOnes) & ~endOfText & kHighBits) != 0;
  return (eight & kHighBits) == 0 && !holdsEndOfText;
}

}  // namespace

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
    markedUtf8_ = true;
  }
}

bool Utf8DataFile::Refill() {
  if (endOfText_) return PassOnAsTheyStand();
  if (foreign_) StopAtForeignCharacter();
  size_t used = 0;
  while (used < sizeof buffer_ && !foreign_ && !endOfText_) {
    if (next_ == decodable_ && !Stage()) break;
    used = DecodeStaged(used);
  }
  // What comes before a character CP866 lacks is read first.
  if (used == 0 && foreign_) StopAtForeignCharacter();
  SetWindow(buffer_, buffer_ + used);
  return used != 0;
}

size_t Utf8DataFile::DecodeStaged(size_t used) {
  // Locals, not members, in the loop: the buffer's bytes could stand for any of them.
  const char* const staged = staged_.data();
  const size_t decodable = decodable_;
  const size_t first = used;
  size_t next = next_;
  while (next < decodable && used < sizeof buffer_) {
    // An ASCII byte is most often the first of several: eight are taken together where they can.
    if (static_cast<unsigned char>(staged[next]) < 0x80 && next + 8 <= decodable &&
        used + 8 <= sizeof buffer_ && IsPlainAscii(staged + next)) {
      std::memcpy(buffer_ + used, staged + next, 8);
      used += 8;
      next += 8;
      continue;
    }
    const TextCharacter character = NextTextCharacter({staged + next, decodable - next});
    if (character.cp866 < 0) {
      foreign_ = true;
      break;
    }
    buffer_[used++] = static_cast<char>(character.cp866);
    next += static_cast<size_t>(character.length);
    if (character.cp866 == common::kEndOfText) {
      endOfText_ = true;
      break;
    }
  }
  next_ = next;
  CountLines({buffer_ + first, used - first});
  return used;
}

void Utf8DataFile::CountLines(std::string_view decoded) {
  // The lines as the line reader cuts them: a CR ends one, and an LF that follows no CR. Each
  // byte is looked at beside the one before it, with no carried state, so that the loop runs
  // many bytes at a time.
  if (decoded.empty()) return;
  const auto endsLine = [](char byte, char before) {
    return static_cast<int64_t>(byte == '\r') +
           static_cast<int64_t>(byte == '\n' && before != '\r');
  };
  int64_t lines = endsLine(decoded[0], afterCr_ ? '\r' : '\0');
  for (size_t i = 1; i < decoded.size(); ++i) lines += endsLine(decoded[i], decoded[i - 1]);
  line_ += lines;
  afterCr_ = decoded.back() == '\r';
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
    // A file read as UTF-8 for its byte order mark may be CP866 behind a mark left there.
    common::OrderlyStop(line + " - ne UTF-8 !!!",
                        where + " holds a byte that is not UTF-8 (" + code +
                            "); save the file as UTF-8" +
                            (markedUtf8_ ? ", or as CP866 without the byte order mark it begins "
                                           "with"
                                         : ""));
  }
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character.character));
  common::OrderlyStop(line + " - ne CP866 !!!",
                      where + " holds " + code +
                          ", a character CP866 lacks; the data may hold only characters of CP866");
}

}  // namespace analyzer
