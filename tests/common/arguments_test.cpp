/*
 * Checks that the program is word 0, that the arguments kept are numbered from 1, and that a lone,
 * exactly spelled help word asks for help.
 */
#include "common/arguments.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using common::Arguments;

TEST(Arguments, EachArgumentIsOneWordAndBlankOnesArePassedOver) {
  const Arguments words("/bin/prog", {"my victim.txt", "", " \t\x01", "\tc\x01 d  ", "e"});
  // Count() leaves the program out; of the five arguments two are blank, 0x01 counting as blank,
  // so "e" is word 3.
  ASSERT_EQ(words.Count(), 3);
  EXPECT_EQ(words.Get(0), "/bin/prog");
  EXPECT_EQ(words.Get(1), "my victim.txt") << "a blank inside a word stays in it";
  EXPECT_EQ(words.Get(2), "\tc\x01 d  ") << "kept whole, its edges too";
  EXPECT_EQ(words.Get(3), "e");
  // An index past Count() or below 0 gives an empty word.
  EXPECT_EQ(words.Get(4), "");
  EXPECT_EQ(words.Get(-1), "");
}

TEST(Arguments, HelpIsASingleHelpWord) {
  for (const char* word : {"--help", "-h", "/?"}) EXPECT_TRUE(Arguments("p", {word}).AsksForHelp());
  EXPECT_FALSE(Arguments("p", {"--help", "x"}).AsksForHelp());
  EXPECT_FALSE(Arguments("p", {"-H"}).AsksForHelp());
  EXPECT_FALSE(Arguments("p", {}).AsksForHelp());
}

TEST(Arguments, ProgramPathIsAbsolute) {
  EXPECT_TRUE(std::filesystem::path(common::ProgramPath("whatever")).is_absolute());
}

}  // namespace
