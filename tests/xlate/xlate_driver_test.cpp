// The driver in process: the program's directory.
#include <gtest/gtest.h>

#include "tests/support/xlate_support.h"
#include "xlate/xlate.h"

namespace {

using testing_support::LineOf;
using testing_support::StopOf;

std::string DirectoryOf(std::string_view programPath) {
  return xlate::ProgramDirectory(programPath);
}

TEST(ProgramDirectory, UpToTheLastSeparatorBeforeTheLastCharacter) {
  // Each expected folder keeps its closing separator, so a file name can be put right behind it.
  EXPECT_EQ(DirectoryOf("C:\\TOOLS\\XLATE.EXE"), "C:\\TOOLS\\");
  EXPECT_EQ(DirectoryOf("/usr/local/bin/xlate"), "/usr/local/bin/");
  EXPECT_EQ(DirectoryOf("/a\\b/c"), "/a\\b/") << "either separator, the last one counts";
  EXPECT_EQ(DirectoryOf("/xlate"), "/");
  // The path is an a and two backslashes. The search starts before the last character, so the
  // first backslash closes the folder.
  EXPECT_EQ(DirectoryOf("a\\\\"), "a\\") << "the last character is not examined";
  const std::string deep = "/" + std::string(300, 'd') + "/xlate";
  EXPECT_EQ(DirectoryOf(deep), "/" + std::string(300, 'd') + "/") << "argument 0 is used whole";
}

TEST(ProgramDirectory, StopsWithoutASeparator) {
  // The last two paths do hold a separator, but only as the last character, which the search
  // skips, so they stop like the bare names and the empty path.
  for (const std::string path : {"xlate", "x", "", "dir\\", "dir/"}) {
    const common::Stop stop = StopOf([&] { xlate::ProgramDirectory(path); });
    EXPECT_FALSE(stop.IsFatal());
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(LineOf(stop), "ProgName: s=" + path + " - !!!\r\n");
    EXPECT_EQ(stop.explanation, path +
                                    ": the program's path names no folder to look for the samples "
                                    "in; give the c key to take them from the current folder");
  }
  // All 300 characters must come back in the message, which shows that a long name is not cut
  // there either. The message itself has no line end; LineOf adds it above.
  const std::string longName(300, 'n');
  EXPECT_EQ(StopOf([&] { xlate::ProgramDirectory(longName); }).message,
            "ProgName: s=" + longName + " - !!!");
}

}  // namespace
