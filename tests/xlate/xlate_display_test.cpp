// The table display, byte for byte, and the wait for Enter.
#include <gtest/gtest.h>

#include "common/byte_stream.h"
#include "tests/support/xlate_support.h"
#include "xlate/segments.h"
#include "xlate/table_display.h"
#include "xlate/tables.h"

namespace {

using common::MemorySource;
using xlate::ConversionTables;
using xlate_testing::ByteRange;
using xlate_testing::Sample;

// Symbols at the same index of the two strings form a pair: "!A" with "\rB" pairs '!' with CR and
// 'A' with 'B'. With debug set, entries without a pair show as dashes; without it they show the
// byte itself.
ConversionTables Build(const std::string& symbols1, const std::string& symbols2, bool debug) {
  const std::string sample1 = Sample(symbols1), sample2 = Sample(symbols2);
  MemorySource source1(sample1), source2(sample2);
  return xlate::BuildTables({source1, xlate::kSample1Segment, "s1.xlt"},
                            {source2, xlate::kSample2Segment, "s2.xlt"}, debug);
}

std::string Display(const ConversionTables& tables) {
  common::MemorySink console;
  xlate::ShowTables(console, tables);
  return console.Bytes();
}

size_t CountLineEnds(const std::string& text) {
  size_t count = 0;
  // The search resumes after both bytes of a match, so "\r\n\r\n" counts as two. A lone CR, which
  // a table entry may be, is not counted.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++count;
  return count;
}

TEST(ShowTables, IdentityTablesShowEveryRowThreeTimes) {
  // The samples start at 33, yet the blank (32) is expected in all three groups.
  const std::string all = ByteRange(33, 255);
  const std::string shown = Display(Build(all, all, true));
  std::string expected = "\r\n";
  // Rows 2 to 15 cover bytes 32 to 255; the extra line end before row 8 separates 127 from 128.
  for (int row = 2; row <= 15; ++row) {
    if (row == 8) expected += "\r\n";
    const std::string values = ByteRange(16 * row, 16 * row + 15);
    expected += values + "  " + values + "  " + values + "\r\n";
  }
  expected += "\r\n";
  EXPECT_EQ(shown, expected);
  // A row has three groups of 16 and two gaps of 2, so 52 bytes; 14 rows and 17 line ends make 728
  // + 34 = 762. The 17 are one per row and three empty lines.
  EXPECT_EQ(shown.size(), 17 * 2 + 14 * 52u);
  EXPECT_EQ(CountLineEnds(shown), 17u);
  EXPECT_EQ(shown.substr(2, 1), " ") << "row 2 begins with the blank";
  // Row 7 is the 7th line (after the empty first line); 127 ends its first group.
  const size_t row7 = 2 + 5 * 54;
  EXPECT_EQ(shown[row7 + 15], '\x7f');
  EXPECT_EQ(shown.substr(row7 + 52, 4), "\r\n\r\n");
  EXPECT_EQ(shown[row7 + 56], '\x80');
}

TEST(ShowTables, SymbolsUpTo32LeaveDashesEverywhereElse) {
  const std::string low = ByteRange(0, 32);
  const std::string shown = Display(Build(low, low, true));
  std::string expected = "\r\n";
  for (int row = 2; row <= 15; ++row) {
    if (row == 8) expected += "\r\n";
    std::string entries(16, '-');
    // Of the symbols 0 to 32 only the blank falls into the rows shown.
    if (row == 2) entries[0] = ' ';
    expected += ByteRange(16 * row, 16 * row + 15) + "  " + entries + "  " + entries + "\r\n";
  }
  expected += "\r\n";
  EXPECT_EQ(shown, expected);
}

TEST(ShowTables, ControlBytesInTheTablesAreWrittenRaw) {
  // '!' (33) pairs with CR: the forward entry of '!' is CR, the back entry of CR is '!' (not
  // shown).
  const std::string shown = Display(Build("!A", "\rB", false));
  const std::string row2 = shown.substr(2, 52);
  EXPECT_EQ(row2.substr(0, 16), ByteRange(32, 47));
  EXPECT_EQ(row2.substr(18, 16), " \r" + ByteRange(34, 47));
  EXPECT_EQ(row2.substr(36, 16), ByteRange(32, 47));
  // 'A' is 65, row 4, place 1: two rows of 54 bytes precede it and the forward group starts at 18.
  // 'B' is 66, place 2 of the back group, which starts at 36.
  EXPECT_EQ(shown.substr(2 + 2 * 54 + 18 + 1, 1), "B") << "A converts to B";
  EXPECT_EQ(shown.substr(2 + 2 * 54 + 36 + 2, 1), "A") << "B comes back as A";
}

// A console that remembers what had been handed on when the keyboard was first read.
class WatchedConsole final : public common::ByteSink {
 public:
  WatchedConsole() : ByteSink(buffer_, sizeof buffer_) {}
  // Holds only what has left buffer_. The prompt is 22 bytes and fits into the 256, so without a
  // flush before the read it would be missing here.
  std::string delivered;

 private:
  void Deliver(std::string_view bytes) override { delivered.append(bytes); }
  char buffer_[256];
};

class Keyboard final : public common::ByteSource {
 public:
  Keyboard(std::string text, const WatchedConsole& console)
      : text_(std::move(text)), console_(console) {}
  std::string seenBeforeReading;
  bool read = false;

 private:
  // The first call takes the snapshot and then offers the whole text at once; a later call reports
  // the end of input. The snapshot is taken for empty text too.
  bool Refill() override {
    if (read) return false;
    read = true;
    seenBeforeReading = console_.delivered;
    SetWindow(text_.data(), text_.data() + text_.size());
    return !text_.empty();
  }
  std::string text_;
  // A reference, so the console must outlive the keyboard; the test declares it first.
  const WatchedConsole& console_;
};

TEST(WaitForEnter, ThePromptIsOutBeforeOneLineIsRead) {
  struct Case {
    std::string input, left;
  };
  // LF, CR and 0x1A each end the line and are consumed. After "a\r" the LF therefore stays unread,
  // and input that runs out ends the wait as well.
  const Case cases[] = {
      {"\n", ""},      {"yes\nmore", "more"}, {"a\r\nb", "\nb"},
      {"x\x1ay", "y"}, {"no line end", ""},   {"", ""},
  };
  for (const Case& c : cases) {
    WatchedConsole console;
    Keyboard keyboard(c.input, console);
    xlate::WaitForEnter(console, keyboard);
    EXPECT_EQ(keyboard.seenBeforeReading, "ENTER dl`a prodolzh.\r\n") << c.input;
    EXPECT_EQ(keyboard.Window(), c.left) << c.input;
  }
}

}  // namespace
