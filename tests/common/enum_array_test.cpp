// An array by an enumeration holds one element for each value: a list one short or one over
// does not make one, a number does not index it, and each value finds the element given in its
// place.
#include "common/enum_array.h"

#include <gtest/gtest.h>

#include <string_view>
#include <type_traits>

namespace {

enum class Colour { kRed, kGreen, kBlue, kCount };
using Names = common::EnumArray<Colour, std::string_view>;

static_assert(!std::is_constructible_v<Names, const char*, const char*>);
static_assert(!std::is_constructible_v<Names, const char*, const char*, const char*, const char*>);
template <typename Array>
concept IndexedByNumbers = requires(Array array) {
  array[0];
};
static_assert(!IndexedByNumbers<Names>);

TEST(EnumArray, GivesEachValueTheElementInItsPlace) {
  constexpr Names kNames{"red", "green", "blue"};
  static_assert(kNames[Colour::kGreen] == "green");
  Names names = kNames;
  names[Colour::kBlue] = "navy";
  EXPECT_EQ(names[Colour::kRed], "red");
  EXPECT_EQ(names[Colour::kBlue], "navy");
}

}  // namespace
