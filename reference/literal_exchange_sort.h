// The exchange sort of the dictionary exactly as its description gives it, n^2 / 2 comparisons:
// the reference that the fast sort is proven against.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "common/bounded_string.h"

namespace reference {

// For i < j, items i and j change places when word i is greater than word j. Returns, for each
// place, the item that ends there.
inline std::vector<int> LiteralExchangeSort(const std::vector<std::string_view>& words) {
  std::vector<int> items(words.size());
  for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int>(i);
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (common::CompareBytes(words[items[i]], words[items[j]]) > 0) std::swap(items[i], items[j]);
    }
  }
  return items;
}

}  // namespace reference
