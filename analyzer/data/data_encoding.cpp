#include "analyzer/data/data_encoding.h"

#include <cstdint>
#include <cstring>

#include "analyzer/text/utf8_text.h"
#include "common/cp866_utf8.h"
#include "common/line_reader.h"

namespace analyzer {

namespace {

enum class Shown { kNotYet, kUtf8, kCp866 };

// What the bytes from `at` on show, after those before it showed nothing yet: a byte outside a
// well-formed character shows CP866; the end of the text (a 0x1A, or the end of the file where
// `whole`) shows UTF-8 if a Russian letter came before it. A character that the end of bytes cuts
// short shows nothing until the bytes after it are there; `at` stops at it.
// Whether eight bytes are ASCII and whole two-byte characters, the last of them perhaps going on
// past them: `carry` says the first byte continues the lead before them, and becomes whether the
// last byte is a lead. Each byte is looked at beside the one before it, all eight at once.
bool AreAsciiAndTwoByteCharacters(const unsigned char* bytes, uint64_t& carry) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  uint64_t eight;
  std::memcpy(&eight, bytes, 8);
  const uint64_t high = eight & kHighBits;
  const uint64_t bit6 = (eight << 1) & kHighBits;
  const uint64_t leads = high & bit6;
  const uint64_t continuations = high ^ leads;
  // A lead of two bytes is 0xC2 to 0xDF: bit 5 clear, and one of bits 1 to 4 set.
  const uint64_t bit5 = (eight << 2) & kHighBits;
  const uint64_t bits1To4 = (eight & (kOnes * 0x1E)) + (kOnes * 0x7E);
  const uint64_t badLeads = leads & (bit5 | ~bits1To4);
  const uint64_t unpaired = continuations ^ ((leads << 8) | carry);
  if ((badLeads | unpaired) != 0) return false;
  carry = leads >> 56;
  return true;
}

Shown LookOn(std::string_view bytes, bool whole, size_t& at, bool& russian) {
  const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  // Up to the first 0x1A, where it is the first, the bytes are looked at eight at a time.
  const void* const endOfText = std::memchr(data + at, common::kEndOfText, size - at);
  const size_t before =
      endOfText == nullptr
          ? size
          : static_cast<size_t>(static_cast<const unsigned char*>(endOfText) - data);
  uint64_t carry = 0;  // the byte before `at` is a lead that the byte at `at` continues
  while (at < size) {
    // Once a Russian letter is met, only well-formedness is wanted: most of a Russian text is
    // ASCII and two-byte characters, looked at eight bytes at a time.
    if (russian) {
      while (at + 8 <= before && AreAsciiAndTwoByteCharacters(data + at, carry)) at += 8;
      if (at == size) break;
    }
    // A character the eight bytes before cut short is looked at from its lead.
    if (carry != 0) at -= 1, carry = 0;
    const unsigned char lead = data[at];
    if (lead < 0x80) {
      if (lead == common::kEndOfText) return russian ? Shown::kUtf8 : Shown::kCp866;
      ++at;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF && at + 1 < size && (data[at + 1] & 0xC0) == 0x80) {
      if (lead == 0xD0 || lead == 0xD1) {
        russian =
            russian || (lead == 0xD0 ? kLettersAfterD0 : kLettersAfterD1)[data[at + 1] & 0x3F] != 0;
      }
      at += 2;
      continue;
    }
    const common::Utf8Character character = common::DecodeUtf8(bytes.substr(at));
    if (character.length == 0) {
      const bool cutShort = !whole && CutCharacterLength(bytes.substr(at)) == size - at;
      return cutShort ? Shown::kNotYet : Shown::kCp866;
    }
    at += static_cast<size_t>(character.length);
  }
  if (carry != 0) {  // the bytes end right after a lead
    at -= 1;
    return whole ? Shown::kCp866 : Shown::kNotYet;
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
