// The fast exchange order against the literal exchange sort, and the lexicon sort built on it.
#include "analyzer/data/exchange_order.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "reference/literal_exchange_sort.h"

namespace {

std::vector<int> Fast(const std::vector<std::string_view>& words) {
  const std::vector<int32_t> order = analyzer::ExchangeSortOrder(words);
  return {order.begin(), order.end()};
}

std::vector<std::string_view> Views(const std::vector<std::string>& words) {
  return {words.begin(), words.end()};
}

// Random words over a few letters, shaped as a dictionary can be.
struct Shape {
  const char* name;
  int letters, maxLength;
  enum Order { kAsDrawn, kSorted, kReversed } order;
};

TEST(ExchangeOrder, IsTheLiteralSortsOrder) {
  const Shape shapes[] = {
      {"few distinct words", 2, 2, Shape::kAsDrawn},
      {"many equal words", 3, 1, Shape::kAsDrawn},
      {"all equal", 1, 1, Shape::kAsDrawn},
      {"sorted", 3, 3, Shape::kSorted},
      {"reversed", 3, 3, Shape::kReversed},
      {"mostly distinct", 8, 4, Shape::kAsDrawn},
      {"prefixes and zero bytes", 2, 10, Shape::kAsDrawn},
  };
  std::mt19937 random(1203);
  for (const Shape& shape : shapes) {
    for (int trial = 0; trial < 300; ++trial) {
      const int n =
          trial < 250 ? static_cast<int>(random() % 40) : static_cast<int>(random() % 1500);
      std::vector<std::string> words(static_cast<size_t>(n));
      for (std::string& word : words) {
        const int length = 1 + static_cast<int>(random() % shape.maxLength);
        for (int i = 0; i < length; ++i) word += static_cast<char>(random() % shape.letters);
      }
      if (shape.order == Shape::kSorted) std::sort(words.begin(), words.end());
      if (shape.order == Shape::kReversed) std::sort(words.rbegin(), words.rend());
      const auto views = Views(words);
      ASSERT_EQ(Fast(views), reference::LiteralExchangeSort(views))
          << shape.name << ", " << n << " words";
    }
  }
}

// A word W's items end in the order of a queue over the items not greater than W: W joins at the
// back, a smaller word turns the queue by one. Simulated as it stands, this checks the fast
// order on dictionaries too large for the literal sort, with many equal words.
std::vector<int> QueueOrder(const std::vector<std::string_view>& words) {
  std::vector<int> order;
  for (std::string_view w : std::set<std::string_view>(words.begin(), words.end())) {
    std::deque<int> queue;
    for (size_t item = 0; item < words.size(); ++item) {
      if (words[item] == w) {
        queue.push_back(static_cast<int>(item));
      } else if (words[item] < w && !queue.empty()) {
        queue.push_back(queue.front());
        queue.pop_front();
      }
    }
    order.insert(order.end(), queue.begin(), queue.end());
  }
  return order;
}

TEST(ExchangeOrder, HoldsAt200000EntriesWithManyEqualWords) {
  std::mt19937 random(200000);
  std::vector<std::string> words(200000);
  for (std::string& word : words) word = std::string(1 + random() % 2, 'a' + random() % 20);
  const auto views = Views(words);
  EXPECT_EQ(Fast(views), QueueOrder(views));
  // A million of one word never turns its queue, and stays in the order of the file.
  const std::vector<std::string_view> same(1000000, "w");
  const std::vector<int> order = Fast(same);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(SortLexicon, PutsWholeEntriesIntoTheirSlots) {
  analyzer::Lexicon lexicon;
  common::MemorySource file("B s one\r\nB v two\r\n\r\nA x three\r\nB s four\r\n");
  analyzer::ReadLexicon(file, lexicon);
  analyzer::SortLexicon(lexicon);
  std::string rows;
  for (int slot = 1; slot <= lexicon.Count(); ++slot) {
    const analyzer::LexEntry& entry = lexicon.InSlot(slot);
    rows += std::string(entry.word.View()) + entry.classLetter + std::string(entry.note.View()) +
            std::to_string(entry.lineNumber) + " ";
  }
  EXPECT_EQ(rows, "Axthree4 Bvtwo2 Bsone1 Bsfour5 ");
}

}  // namespace
