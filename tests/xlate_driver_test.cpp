// The driver in process: the program's directory and the sample paths.
#include <gtest/gtest.h>

#include "xlate.h"
#include "xlate_support.h"

namespace {

using testing_support::LineOf;
using testing_support::StopOf;
using xlate::DirectoryPath;

// Copies the characters out of the returned path, so the result does not depend on how long that
// path lives.
std::string DirectoryOf(std::string_view programPath) {
  return std::string(xlate::ProgramDirectory(programPath).View());
}

TEST(ProgramDirectory, UpToTheLastSeparatorBeforeTheLastCharacter) {
  EXPECT_EQ(DirectoryOf("C:\\TOOLS\\XLATE.EXE"), "C:\\TOOLS\\");
  EXPECT_EQ(DirectoryOf("/usr/local/bin/xlate"), "/usr/local/bin/");
  EXPECT_EQ(DirectoryOf("/a\\b/c"), "/a\\b/") << "either separator, the last one counts";
  EXPECT_EQ(DirectoryOf("/xlate"), "/");
  EXPECT_EQ(DirectoryOf("a\\\\"), "a\\") << "the last character is not examined";
  // The path has 307 characters. The first 255 are the leading slash and 254 letters, so the
  // separator before xlate is cut off and only the one at the start is left to find.
  const std::string deep = "/" + std::string(300, 'd') + "/xlate";
  EXPECT_EQ(DirectoryOf(deep), "/") << "argument 0 is cut to 255 characters first";
}

TEST(ProgramDirectory, StopsWithoutASeparator) {
  for (const std::string path : {"xlate", "x", "", "dir\\", "dir/"}) {
    const common::Stop stop = StopOf([&] { xlate::ProgramDirectory(path); });
    EXPECT_FALSE(stop.IsFatal());
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(LineOf(stop), "ProgName: s=" + path + " - !!!\r\n");
  }
  // The name has no separator before or after the cut, so it stops either way; the message shows
  // the 255 characters that were kept.
  const std::string longName(300, 'n');
  EXPECT_EQ(StopOf([&] { xlate::ProgramDirectory(longName); }).message,
            "ProgName: s=" + longName.substr(0, 255) + " - !!!");
}

TEST(JoinSamplePath, DirectoryAndNameCutTo80) {
  EXPECT_EQ(xlate::JoinSamplePath(DirectoryPath("/opt/x/"), "a.xlt").View(), "/opt/x/a.xlt");
  // The two parts are simply put together: an absolute name is not recognised, and the doubled
  // slash stays.
  EXPECT_EQ(xlate::JoinSamplePath(DirectoryPath("/opt/x/"), "/abs/a.xlt").View(),
            "/opt/x//abs/a.xlt");
  EXPECT_EQ(xlate::JoinSamplePath(DirectoryPath(), "a.xlt").View(), "a.xlt");
  // 70 and 13 characters make 83, so the last three, abc, are dropped without a stop.
  const std::string directory(70, 'd');
  EXPECT_EQ(xlate::JoinSamplePath(DirectoryPath(directory), "0123456789abc").View(),
            directory + "0123456789");
}

}  // namespace
