/*
 * Checks how a program's arguments are split into words, when those words ask for help, and that
 * the program's path comes out absolute.
 */
#include "arguments.h"

#include <gtest/gtest.h>

namespace {

using common::Arguments;

TEST(Arguments, SplitsEveryArgumentAtRunsOfControlBytesAndBlanks) {
  // The literal breaks after \x02 because d is a hex digit and would otherwise join the escape.
  const Arguments words("/bin/prog", {"a b",
                                      "\tc\x01\x02"
                                      "d  ",
                                      "", "e"});
  // Count leaves out the program path at index 0, and the empty argument adds no word.
  ASSERT_EQ(words.Count(), 5);
  EXPECT_EQ(words.Get(0), "/bin/prog");
  EXPECT_EQ(words.Get(1), "a");
  EXPECT_EQ(words.Get(2), "b");
  EXPECT_EQ(words.Get(3), "c");
  EXPECT_EQ(words.Get(4), "d");
  EXPECT_EQ(words.Get(5), "e");
  // An index past either end gives an empty string.
  EXPECT_EQ(words.Get(6), "");
  EXPECT_EQ(words.Get(-1), "");
}

TEST(Arguments, HelpIsASingleHelpWord) {
  for (const char* word : {"--help", "-h", "/?"}) EXPECT_TRUE(Arguments("p", {word}).AsksForHelp());
  EXPECT_FALSE(Arguments("p", {"--help", "x"}).AsksForHelp());
  EXPECT_FALSE(Arguments("p", {"-H"}).AsksForHelp());
  EXPECT_FALSE(Arguments("p", {}).AsksForHelp());
}

TEST(Arguments, ProgramPathIsAbsolute) {
  EXPECT_EQ(common::ProgramPath("whatever").front(), '/');
}

}  // namespace
