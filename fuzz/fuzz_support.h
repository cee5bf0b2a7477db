// What the fuzz targets share: the size cap, the input cut into its parts, and the check that
// ends a run loudly so that libFuzzer (or the replay) keeps the input that broke it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzzing {

// Larger inputs find nothing new and only make each run slower.
inline constexpr size_t kMaxInputSize = 4096;

inline std::string_view BytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its first Count - 1 bytes 0x00; parts that are missing are empty, and the
// last part keeps every byte after the last cut.
template <size_t Count>
std::array<std::string_view, Count> SplitInput(std::string_view bytes) {
  std::array<std::string_view, Count> parts{};
  for (size_t part = 0; part + 1 < Count; ++part) {
    const size_t cut = bytes.find('\0');
    if (cut == std::string_view::npos) {
      parts[part] = bytes;
      return parts;
    }
    parts[part] = bytes.substr(0, cut);
    bytes.remove_prefix(cut + 1);
  }
  parts[Count - 1] = bytes;
  return parts;
}

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
