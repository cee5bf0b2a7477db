// The additions to the common layer that xlate is built on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "files.h"
#include "run_program.h"
#include "xlate_support.h"

namespace {

using testing_support::TempDir;

// The common layer's appending open, which the run log is built on.
TEST(OpenForAppending, OpensOnlyWhatExists) {
  const TempDir dir;
  common::OutFile file(1);
  EXPECT_FALSE(file.OpenForAppending(dir.PathOf("none.txt")));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(dir.Exists("none.txt"));
  dir.Write("empty.txt", "");
  ASSERT_TRUE(file.OpenForAppending(dir.PathOf("empty.txt")));
  file.Write("text");
  file.Close();
  EXPECT_EQ(dir.Read("empty.txt"), "text");
  dir.Write("mark.txt", std::string("\x1a", 1));
  ASSERT_TRUE(file.OpenForAppending(dir.PathOf("mark.txt")));
  file.Close();
  EXPECT_EQ(dir.Read("mark.txt"), "") << "cut even when nothing is written";
}

TEST(InFile, AdoptsAnOpenDescriptor) {
  const TempDir dir;
  dir.Write("data.bin", "line\nrest");
  common::InFile file(1);
  file.Adopt(::open(dir.PathOf("data.bin").c_str(), O_RDONLY));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.ReadByte(), 'l');
  char block[16];
  EXPECT_EQ(file.ReadBlock(block, sizeof block), 8u);
  EXPECT_TRUE(file.AtEnd());
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

// A keyboard gives a line at a time: the byte reader must take what one read gives and not wait
// for more. Here a second read would find nothing yet (and fail, as the pipe does not block).
TEST(InFile, TakesALineFromAPipeWithoutWaitingForMore) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  ASSERT_EQ(::write(ends[1], "\r\n", 2), 2);
  common::InFile keyboard(1);
  keyboard.Adopt(ends[0]);
  EXPECT_EQ(keyboard.ReadByte(), '\r');
  EXPECT_EQ(keyboard.ReadByte(), '\n');
  keyboard.Close();
  ::close(ends[1]);
}

}  // namespace
