// Where the exchange sort leaves every item, worked out in O(n log n) instead of its n^2 / 2
// comparisons.
//
// The exchange sort: for i = 1 .. n-1 and j = i+1 .. n, items i and j change places when item i
// is greater than item j. Equal items never change places with each other, but an item is
// carried past its equals when it changes places with a smaller one further on, so equal items
// do not keep their order. Two facts give their order without the sort:
//
// 1. The items not greater than a value W, taken alone in their order, go through exactly the
//    passes the exchange sort makes of them alone. (A pass carries a falling chain of items from
//    slot i onwards, each dropped where the next smaller one was taken up; the chain's part that
//    is not greater than W begins at the first such item at or after slot i, so the items
//    greater than W only change where that part stands, not its order among them.)
// 2. Where W is the greatest, take a queue and go through those items in order: an item equal
//    to W joins the queue at the back; a smaller one turns the queue by one, front to back. The
//    queue at the end is the order of the items equal to W. (A pass that starts at a W moves the
//    W's ahead of the first smaller item one place on and that item out of their way; a pass that
//    starts at a smaller item only finishes that item.)
//
// Turning a queue of q items by c is a move of its front by c mod q, and joining it inserts
// before the front, so the queue is a list with known places of insertion, placed at the end by
// counting free places backwards. The smaller items between two equal ones are counted over the
// positions of the smaller words, inserted in increasing order of words.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace analyzer {

// For items 0 .. n-1 with these words (in the byte order of words), the item that the exchange
// sort leaves at each place 0 .. n-1.
std::vector<int32_t> ExchangeSortOrder(const std::vector<std::string_view>& words);

}  // namespace analyzer
