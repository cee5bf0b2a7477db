#include "analyzer/data/exchange_order.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/bounded_string.h"

namespace analyzer {

namespace {

// Counts over places 1 .. n: how many are marked up to a place, and which place holds the k-th
// mark.
class Fenwick {
 public:
  explicit Fenwick(size_t n) : counts_(n + 1, 0) {}

  // Places 1 .. n, all marked.
  void MarkFirst(size_t n) {
    for (size_t place = 1; place <= n; ++place) counts_[place] = place & (0 - place);
  }
  void Add(size_t place, int32_t amount) {
    for (; place < counts_.size(); place += place & (0 - place)) counts_[place] += amount;
  }
  // Marks at places 1 .. place.
  int32_t CountUpTo(size_t place) const {
    int32_t count = 0;
    for (; place > 0; place -= place & (0 - place)) count += counts_[place];
    return count;
  }
  // The place of the k-th mark (k from 1) among places 1 .. n, with n the size marked first.
  size_t FindMark(int32_t k, size_t n) const {
    size_t place = 0;
    for (size_t step = std::bit_floor(n); step != 0; step >>= 1) {
      if (place + step <= n && counts_[place + step] < k) {
        place += step;
        k -= counts_[place];
      }
    }
    return place + 1;
  }

 private:
  std::vector<int32_t> counts_;
};

// The first eight bytes of a word, the first the highest, zero past its end: words whose heads
// differ are in the order of their heads, and a word of up to eight bytes is its head and length.
uint64_t HeadOf(std::string_view word) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, word.data(), std::min<size_t>(word.size(), 8));
  uint64_t head = 0;
  for (unsigned char byte : bytes) head = head << 8 | byte;
  return head;
}

struct Keyed {
  uint64_t head;
  int32_t item;
  int32_t length;
};

// The items by word, equal words in the order of the items.
std::vector<Keyed> ItemsByWord(const std::vector<std::string_view>& words) {
  std::vector<Keyed> keyed(words.size());
  for (size_t item = 0; item < words.size(); ++item) {
    keyed[item] = {HeadOf(words[item]), static_cast<int32_t>(item),
                   static_cast<int32_t>(words[item].size())};
  }
  const auto before = [&](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.length <= 8 && b.length <= 8) {
      if (a.length != b.length) return a.length < b.length;
    } else if (const int order = common::CompareBytes(words[a.item], words[b.item]); order != 0) {
      return order < 0;
    }
    return a.item < b.item;
  };
  // Dictionaries often come sorted already.
  if (!std::is_sorted(keyed.begin(), keyed.end(), before))
    std::sort(keyed.begin(), keyed.end(), before);
  return keyed;
}

}  // namespace

std::vector<int32_t> ExchangeSortOrder(const std::vector<std::string_view>& words) {
  const size_t n = words.size();
  const std::vector<Keyed> byWord = ItemsByWord(words);
  std::vector<int32_t> order(n);
  // The groups of equal words, and the last that has more than one item: no later word needs
  // the positions of the smaller ones.
  std::vector<size_t> groupEnds;
  size_t lastGroupOfMany = 0;
  for (size_t first = 0; first < n;) {
    size_t end = first + 1;
    while (end < n && words[byWord[end].item] == words[byWord[first].item]) ++end;
    if (end - first > 1) lastGroupOfMany = groupEnds.size();
    groupEnds.push_back(end);
    first = end;
  }
  // The positions (items + 1) of the words smaller than the current one.
  Fenwick smaller(n);
  // For the current word: where each of its items joins the queue, and the free places of the
  // queue's list while they are placed.
  std::vector<int32_t> joinAt(n);
  Fenwick free(n);

  size_t first = 0;
  for (size_t group = 0; group < groupEnds.size(); ++group) {
    const size_t end = groupEnds[group];
    const size_t equal = end - first;
    // The queue as a list: an item joins before the front, a turn moves the front on.
    size_t front = 0;
    bool turned = false;
    for (size_t t = 0; equal > 1 && t < equal; ++t) {
      const auto position = static_cast<size_t>(byWord[first + t].item) + 1;
      joinAt[t] = static_cast<int32_t>(front);
      if (t > 0) ++front;
      const size_t next = t + 1 < equal ? static_cast<size_t>(byWord[first + t + 1].item) : n;
      // The smallest word has nothing smaller to turn its queue.
      const auto turns =
          first == 0 ? 0
                     : static_cast<size_t>(smaller.CountUpTo(next) - smaller.CountUpTo(position));
      turned = turned || turns % (t + 1) != 0;
      front = (front + turns) % (t + 1);
    }
    if (!turned) {
      // Never turned, the queue holds the items in the order they joined.
      for (size_t t = first; t < end; ++t) order[t] = byWord[t].item;
    } else {
      // Placed from the last to join: each takes the free place its insertion index names.
      free.MarkFirst(equal);
      for (size_t t = equal; t-- > 0;) {
        const size_t place = free.FindMark(joinAt[t] + 1, equal);
        free.Add(place, -1);
        const size_t rank = (place - 1 + equal - front) % equal;
        order[first + rank] = byWord[first + t].item;
      }
    }
    if (group < lastGroupOfMany) {
      for (size_t t = first; t < end; ++t) smaller.Add(static_cast<size_t>(byWord[t].item) + 1, 1);
    }
    first = end;
  }
  return order;
}

}  // namespace analyzer
