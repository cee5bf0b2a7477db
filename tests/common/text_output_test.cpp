/*
 * Checks the bytes that the integer and text writers leave in a memory sink, padded on the left to
 * a minimum width, and that a long write followed by a single byte arrives whole and in order.
 */
#include "common/text_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

TEST(TextOutput, FieldWidthsRightJustifyAndNeverCut) {
  struct Case {
    int64_t value;
    int width;
    std::string_view expected;
  };
  for (const Case& c :
       {Case{0, 0, "0"}, Case{7, 3, "  7"}, Case{-42, 5, "  -42"}, Case{123456, 5, "123456"},
        Case{INT64_MIN, 0, "-9223372036854775808"}, Case{100, 3, "100"}, Case{9, 0, "9"},
        Case{10, 4, "  10"}, Case{99, 1, "99"}, Case{-1000, 0, "-1000"}, Case{3050, 5, " 3050"},
        Case{INT64_MAX, 0, "9223372036854775807"}}) {
    common::MemorySink sink;
    common::PutInt(sink, c.value, c.width);
    EXPECT_EQ(sink.Bytes(), c.expected);
    // Formatted into a line, the same bytes, and nothing past them.
    char line[32];
    // The filler makes a stray write visible: the byte at the returned end must still be '#'.
    std::fill(std::begin(line), std::end(line), '#');
    const char* const end = common::FormatInt(line, c.value, c.width);
    EXPECT_EQ(std::string_view(line, static_cast<size_t>(end - line)), c.expected);
    EXPECT_EQ(*end, '#') << c.expected;
  }
  common::MemorySink sink;
  common::PutText(sink, "ab", 4);
  common::PutText(sink, "abcdef", 3);
  common::PutText(sink, "x", 2);
  common::PutLine(sink, "");
  // "ab" in width 4 gains two spaces, "abcdef" exceeds width 3 and stays whole, "x" in 2 gains
  // one, and the empty line adds only CR LF.
  EXPECT_EQ(sink.Bytes(), "  ababcdef x\r\n");
}

TEST(TextOutput, LongWritesPassThroughTheBuffer) {
  common::MemorySink sink;
  const std::string big(10000, 'z');
  sink.Write(big);
  sink.Put('!');
  EXPECT_EQ(sink.Bytes(), big + "!");
}

}  // namespace
