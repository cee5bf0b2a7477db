// Arrays with one element for each value of an enumeration, indexed by its values and by nothing
// else. The enumeration counts its values from 0 and ends with kCount, which is none of them: an
// array is made with exactly one element for each value (or each made as by default), or does
// not compile.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace common {

template <typename Enum>
inline constexpr size_t kCountOf = static_cast<size_t>(Enum::kCount);

template <typename Enum, typename T>
class EnumArray {
 public:
  static constexpr size_t kSize = kCountOf<Enum>;

  // Every element made as by default.
  constexpr EnumArray() = default;
  // The elements in the order of the values they stand for.
  template <typename... Elements>
  constexpr explicit EnumArray(Elements&&... elements) requires(sizeof...(Elements) == kSize)
      : elements_{T(std::forward<Elements>(elements))...} {}

  constexpr T& operator[](Enum value) { return elements_[static_cast<size_t>(value)]; }
  constexpr const T& operator[](Enum value) const { return elements_[static_cast<size_t>(value)]; }

 private:
  std::array<T, kSize> elements_;
};

}  // namespace common
