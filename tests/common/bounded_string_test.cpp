/*
 * Checks a string of fixed capacity that cuts off what does not fit, counts its positions from 1,
 * so that 0 can mean "not found", and orders by bytes.
 */
#include "common/bounded_string.h"

#include <gtest/gtest.h>

namespace {

using common::BoundedString;
using common::CompareBytes;

TEST(BoundedString, AssignAndJoinKeepWhatFits) {
  BoundedString<5> text("abcdefg");
  EXPECT_EQ(text.View(), "abcde");
  EXPECT_EQ(text.Length(), 5);

  text.Assign("ab");
  text.Append("cdefg");
  EXPECT_EQ(text.View(), "abcde");
  // A full string refuses one more character by returning false and stays as it was.
  EXPECT_FALSE(text.Append('x'));
  EXPECT_EQ(text.View(), "abcde");

  // 200 and 100 bytes make 300, so only 55 of the second part fit and position 255 holds the last
  // of them.
  BoundedString<255> joined(std::string(200, 'a'));
  joined.Append(std::string(100, 'b'));
  EXPECT_EQ(joined.Length(), 255);
  EXPECT_EQ(joined.At(255), 'b');
}

TEST(BoundedString, PositionsCountFromOne) {
  BoundedString<10> text("hello");
  EXPECT_EQ(text.At(1), 'h');
  EXPECT_EQ(text.At(5), 'o');
  text.Set(1, 'j');
  EXPECT_EQ(text.View(), "jello");
}

TEST(BoundedString, Substrings) {
  const BoundedString<10> text("abcdef");
  struct Case {
    int start, count;
    std::string_view expected;
  };
  // A start below 1 is moved to 1 with the count kept whole: 0,2 gives "ab", not "a". A count past
  // the end stops at the end.
  for (const Case& c :
       {Case{1, 3, "abc"}, Case{3, 2, "cd"}, Case{0, 2, "ab"}, Case{-5, 3, "abc"}, Case{6, 1, "f"},
        Case{7, 1, ""}, Case{4, 100, "def"}, Case{2, 0, ""}, Case{2, -1, ""}}) {
    EXPECT_EQ(text.Sub(c.start, c.count), c.expected) << c.start << "," << c.count;
  }
}

TEST(BoundedString, SearchGivesFirstPositionOrZero) {
  const BoundedString<20> text("abcabc*1");
  EXPECT_EQ(text.Find("abc"), 1);
  EXPECT_EQ(text.Find("ca"), 3);
  EXPECT_EQ(text.Find("*"), 7);
  EXPECT_EQ(text.Find('1'), 8);
  EXPECT_EQ(text.Find("abd"), 0);
  // An empty pattern counts as not found, unlike in std::string, whose find matches it at once.
  EXPECT_EQ(text.Find(""), 0);
  EXPECT_EQ(BoundedString<3>().Find("a"), 0);
}

TEST(BoundedString, ComparesUnsignedBytesThenLength) {
  struct Case {
    std::string_view a, b;
    int sign;
  };
  // With signed characters 0x80 would be negative and sort before 0x7f; the pair fails if bytes
  // are compared so.
  for (const Case& c :
       {Case{"abc", "abc", 0}, Case{"abc", "abd", -1}, Case{"abd", "abc", 1}, Case{"ab", "abc", -1},
        Case{"abc", "ab", 1}, Case{"", "", 0}, Case{"", "a", -1}, Case{"\x7f", "\x80", -1},
        Case{"\xf1", "\xef", 1}, Case{"b", "abc", 1}}) {
    const int order = CompareBytes(c.a, c.b);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
    const int bounded = Compare(BoundedString<5>(c.a), BoundedString<5>(c.b));
    EXPECT_EQ((bounded > 0) - (bounded < 0), c.sign);
  }
}

}  // namespace
