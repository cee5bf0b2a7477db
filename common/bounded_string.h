// Length-counted byte strings of a fixed capacity (at most 255), positions counted from 1.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

namespace common {

// Byte order of the system: unsigned bytes over the shorter length decide, then the shorter
// string is the smaller. Returns <0, 0 or >0.
inline int CompareBytes(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  if (common != 0) {
    if (int order = std::memcmp(a.data(), b.data(), common); order != 0) return order;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <int Capacity>
class BoundedString {
  static_assert(Capacity >= 1 && Capacity <= 255, "capacities go from 1 to 255");

 public:
  static constexpr int kCapacity = Capacity;

  constexpr BoundedString() = default;
  // Keeps the first Capacity bytes of a longer text.
  constexpr explicit BoundedString(std::string_view text) { Assign(text); }

  constexpr void Assign(std::string_view text) {
    length_ = static_cast<unsigned char>(std::min<size_t>(text.size(), Capacity));
    std::copy_n(text.data(), length_, bytes_);
  }
  constexpr void Clear() { length_ = 0; }

  // Joining keeps what fits and drops the rest.
  constexpr void Append(std::string_view text) {
    const size_t room = Capacity - length_;
    const size_t taken = std::min(room, text.size());
    std::copy_n(text.data(), taken, bytes_ + length_);
    length_ = static_cast<unsigned char>(length_ + taken);
  }
  // Returns false (and drops the byte) when the string is full.
  constexpr bool Append(char byte) {
    if (length_ == Capacity) return false;
    bytes_[length_++] = byte;
    return true;
  }

  constexpr int Length() const { return length_; }
  constexpr bool IsEmpty() const { return length_ == 0; }

  // The byte at a position 1..Length().
  constexpr char At(int position) const { return bytes_[position - 1]; }
  constexpr void Set(int position, char byte) { bytes_[position - 1] = byte; }

  constexpr std::string_view View() const { return {bytes_, length_}; }

  // A start below 1 starts at 1, a start beyond the end gives the empty string, and the count
  // is cut to what is there.
  constexpr std::string_view Sub(int start, int count) const {
    if (start < 1) start = 1;
    if (start > length_ || count <= 0) return {};
    return View().substr(start - 1, static_cast<size_t>(count));
  }

  // Position of the first occurrence of a non-empty needle, or 0.
  constexpr int Find(std::string_view needle) const {
    if (needle.empty()) return 0;
    const size_t at = View().find(needle);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
  }
  constexpr int Find(char byte) const {
    const size_t at = View().find(byte);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
  }

  friend int Compare(const BoundedString& a, const BoundedString& b) {
    return CompareBytes(a.View(), b.View());
  }
  friend bool operator==(const BoundedString& a, const BoundedString& b) {
    return a.View() == b.View();
  }

 private:
  unsigned char length_ = 0;
  char bytes_[Capacity] = {};
};

}  // namespace common
