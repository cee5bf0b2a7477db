#include "analyzer/data/data_encoding.h"

#include "analyzer/text/letters.h"
#include "analyzer/text/utf8_text.h"
#include "common/line_reader.h"

namespace analyzer {

namespace {

enum class Shown { kNotYet, kUtf8, kCp866 };

// What the bytes from `at` on show, after those before it showed nothing yet: a byte outside a
// well-formed character shows CP866; the end of the text (a 0x1A, or the end of the file where
// `whole`) shows UTF-8 if a Russian letter came before it. A character that the end of bytes cuts
// short shows nothing until the bytes after it are there; `at` stops at it.
Shown LookOn(std::string_view bytes, bool whole, size_t& at, bool& russian) {
  const size_t size = bytes.size();
  while (at < size) {
    if (at + 8 <= size && IsPlainAscii(bytes.data() + at)) {
      at += 8;
      continue;
    }
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead == common::kEndOfText) return russian ? Shown::kUtf8 : Shown::kCp866;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const TextCharacter character = NextTextCharacter(bytes.substr(at));
    if (character.length == 1 && character.cp866 < 0) {
      const bool cutShort = !whole && CutCharacterLength(bytes.substr(at)) == size - at;
      return cutShort ? Shown::kNotYet : Shown::kCp866;
    }
    // Every Russian letter is two bytes, and CP866 holds it.
    russian = russian || (character.length == 2 && character.cp866 >= 0 &&
                          IsCyrillicLetter(static_cast<unsigned char>(character.cp866)));
    at += static_cast<size_t>(character.length);
  }
  if (!whole) return Shown::kNotYet;
  return russian ? Shown::kUtf8 : Shown::kCp866;
}

// The same from the file's start on: a byte order mark there shows UTF-8 at once.
Shown Look(std::string_view bytes, bool whole, size_t& at, bool& russian) {
  constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
  if (at == 0 && (bytes.size() >= kByteOrderMark.size() || whole)) {
    if (bytes.starts_with(kByteOrderMark)) return Shown::kUtf8;
  }
  return LookOn(bytes, whole, at, russian);
}

}  // namespace

DataFileLookahead::DataFileLookahead(common::ByteSource& file) : file_(file) {
  SetSizeHint(file.SizeHint());
  if (file_.AtEnd()) return;
  bool russian = false;
  size_t at = 0;
  // The first window where it stands: whether the file goes on past it is not known yet.
  Shown shown = Look(file_.Window(), false, at, russian);
  while (shown == Shown::kNotYet) {
    if (held_.empty()) held_.reserve(file_.SizeHint());
    held_.append(file_.Window());
    file_.Skip(file_.Window().size());
    shown = Look(held_, file_.AtEnd(), at, russian);
  }
  utf8_ = shown == Shown::kUtf8;
}

bool DataFileLookahead::Refill() {
  if (!heldGiven_ && !held_.empty()) {
    heldGiven_ = true;
    SetWindow(held_.data(), held_.data() + held_.size());
    return true;
  }
  if (file_.AtEnd()) return false;
  // The file's window stays as it is until it is asked for more, which only this does.
  const std::string_view window = file_.Window();
  SetWindow(window.data(), window.data() + window.size());
  file_.Skip(window.size());
  return true;
}

}  // namespace analyzer
