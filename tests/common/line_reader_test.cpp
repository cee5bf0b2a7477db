/*
 * Checks how a line reader cuts bytes held in memory into lines: which bytes end a line, where the
 * text itself ends, and what is kept and counted of an overlong line.
 */
#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ReadAllLines(const std::string& bytes) {
  common::MemorySource source(bytes);
  common::LineReader reader(source);
  std::vector<std::string> lines;
  common::TextLine line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    // Copied into a string of its own, since the next ReadLine fills the same TextLine again.
    lines.emplace_back(line.View());
  }
  return lines;
}

TEST(LineReader, CutsLinesAsTheTextFilesWant) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // A CR takes an LF right after it into the same line end, but an LF does not take a following
  // CR: "a\n\rb" has an empty line between a and b. A 0x1A ends the text wherever it stands.
  const Case cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\r\ndef", {"abc", "def"}},
      {"abc\rdef\r", {"abc", "def"}},
      {"a\nb\r\n", {"a", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"\r\r\n", {"", ""}},
      {"\n", {""}},
      {"ab\ncd\n", {"ab", "cd"}},
      {"a\n\rb\r\n\nc", {"a", "", "b", "", "c"}},
      {"abc\r\n\x1a"
       "def\r\n",
       {"abc"}},
      {"ab\x1a"
       "cd",
       {"ab"}},
      {"\x1a", {}},
      {"abc\r\n\n", {"abc", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.bytes;
}

TEST(LineReader, DropsCharactersAfterThe255thAndCountsThem) {
  const std::string longLine = std::string(255, 'a') + std::string(45, 'b');
  const auto lines = ReadAllLines(longLine + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'a'));
  EXPECT_EQ(lines[1], "next");

  // The length counts every character of the line, the dropped ones too.
  const std::string huge = std::string(1 << 20, 'c');
  const std::string bytes = huge + "\r\n" + longLine;
  common::MemorySource source(bytes);
  common::LineReader reader(source);
  common::TextLine line;
  EXPECT_EQ(reader.ReadLine(line), huge.size());
  EXPECT_EQ(reader.ReadLine(line), longLine.size());
  // Both lines are used up, so this read past the end gives length 0.
  EXPECT_EQ(reader.ReadLine(line), 0u);
}

}  // namespace
