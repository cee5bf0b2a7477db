// CP866 text spelled out for an output in UTF-8: each byte becomes the few bytes a table gives
// it, so that the text is turned and escaped in one pass, a byte at a time (UTF-8 text through
// the same tables, which spell its ASCII bytes); and the buffer the outputs' lines are written
// into, through a pointer, a piece at a time.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace analyzer {

// How one CP866 byte is written: at most six bytes.
struct Spelling {
  char bytes[6];
  uint8_t length;
};
using Spellings = std::array<Spelling, 256>;

// Each byte as a JSON string holds it: '"' and '\' after a backslash, the control characters as
// \u00XX (lower-case hex), every other byte the UTF-8 of its character.
extern const Spellings kJsonSpellings;
// The same for JSON that stands inside an HTML script element: '<' too as \u003c, so that
// nothing in it can end the element.
extern const Spellings kScriptJsonSpellings;
// Each byte as a cell of a tab-separated table holds it: a tab, CR or LF, which would end the
// cell or the row, a blank; every other byte the UTF-8 of its character.
extern const Spellings kCellSpellings;

// The most bytes one CP866 byte is written as, and a whole number.
inline constexpr size_t kMostSpelledBytes = sizeof(Spelling::bytes);
inline constexpr size_t kMostNumberBytes = 20;

// Bytes written at their end through a pointer: room is made for as much as a piece may take,
// the piece is written, and the bytes then end where the piece ended. Nothing is filled in
// advance; the buffer grows geometrically and keeps its memory when emptied.
class TextBuffer {
 public:
  TextBuffer() = default;
  // A buffer moved from is left empty, with no memory.
  TextBuffer(TextBuffer&& other) noexcept { *this = std::move(other); }
  TextBuffer& operator=(TextBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  // Never a null pointer, even with nothing written, as memcpy and the sinks want.
  std::string_view View() const { return {data_ ? data_.get() : "", size_}; }
  size_t Size() const { return size_; }
  // The bytes from `offset` on, to be written over.
  char* At(size_t offset) { return data_.get() + offset; }
  void Clear() { size_ = 0; }

  // Where the next piece goes, with room for `most` bytes after it.
  char* Room(size_t most) {
    if (capacity_ - size_ < most) Grow(most);
    return data_.get() + size_;
  }
  // The bytes end at `end`, within the room last made.
  void EndAt(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  // Appends a copy of `length` of its own bytes from `at`.
  void AppendOwn(size_t at, size_t length) {
    char* const to = Room(length);
    std::memcpy(to, data_.get() + at, length);
    size_ += length;
  }

 private:
  void Grow(size_t most);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Each writes at `at` and returns where it ended.
inline char* Put(char* at, std::string_view bytes) {
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}
// Needs kMostSpelledBytes of room for each byte.
inline char* PutSpelled(char* at, std::string_view cp866, const Spellings& spellings) {
  for (const char byte : cp866) {
    const Spelling& spelling = spellings[static_cast<unsigned char>(byte)];
    std::memcpy(at, spelling.bytes, sizeof spelling.bytes);
    at += spelling.length;
  }
  return at;
}
// UTF-8 text with its ASCII bytes spelled as `spellings` spell them (the CP866 bytes below 0x80
// are ASCII) and its other bytes as they are. Needs kMostSpelledBytes of room for each byte.
inline char* PutSpelledUtf8(char* at, std::string_view utf8, const Spellings& spellings) {
  for (const char byte : utf8) {
    if (static_cast<unsigned char>(byte) < 0x80) {
      at = PutSpelled(at, {&byte, 1}, spellings);
    } else {
      *at++ = byte;
    }
  }
  return at;
}
inline char* PutNumber(char* at, int64_t number) {
  return std::to_chars(at, at + kMostNumberBytes, number).ptr;
}

}  // namespace analyzer
