// The replacing of a file as one unit: the new file in the old one's place, with its permission
// bits and through a symbolic link, or the old file untouched and nothing left beside it; and
// Ctrl-C, which removes the temporary file only while it exists.
#include "file_replacement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "run_program.h"
#include "stops_caught.h"

namespace {

using testing_support::FilesIn;
using testing_support::LineOf;
using testing_support::StopOf;
using testing_support::TempDir;

TEST(FileReplacement, TheNewFileTakesThePlaceAndThePermissionBitsOfTheOld) {
  const TempDir dir;
  dir.Write("text.txt", "old contents");
  // Set outright, so that the bits checked at the end do not depend on the umask.
  ASSERT_EQ(::chmod(dir.PathOf("text.txt").c_str(), 0640), 0);
  {
    common::FileReplacement replacement(7, dir.PathOf("text.txt"), ".test-");
    replacement.File().Write("new");
    const std::vector<std::string> during = FilesIn(dir.Path());
    ASSERT_EQ(during.size(), 2u);
    // FilesIn gives the names in sorted order, and a dot sorts before the t of text.txt.
    EXPECT_TRUE(during.front().starts_with(".test-")) << "the temporary file lies beside";
    EXPECT_EQ(dir.Read("text.txt"), "old contents") << "untouched until complete";
    replacement.Commit();
  }
  EXPECT_EQ(dir.Read("text.txt"), "new");
  struct stat info;
  ASSERT_EQ(::stat(dir.PathOf("text.txt").c_str(), &info), 0);
  // The mask drops the file type and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"text.txt"});
}

TEST(FileReplacement, ASymbolicLinkIsFollowedAndStaysALink) {
  const TempDir dir;
  ASSERT_EQ(::mkdir(dir.PathOf("real").c_str(), 0755), 0);
  dir.Write("real/text.txt", "abc");
  // A relative target is resolved from the folder of the link, not from the working directory.
  ASSERT_EQ(::symlink("real/text.txt", dir.PathOf("link.txt").c_str()), 0);
  {
    common::FileReplacement replacement(7, dir.PathOf("link.txt"), ".test-");
    replacement.File().Write("xyz");
    replacement.Commit();
  }
  EXPECT_EQ(dir.Read("real/text.txt"), "xyz");
  // is_symlink looks at the link itself. Had the new file been renamed onto the link's own name, a
  // regular file would stand here.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.PathOf("link.txt")));
  EXPECT_EQ(FilesIn(dir.PathOf("real")), std::vector<std::string>{"text.txt"});
}

TEST(FileReplacement, AFileThisUserMayNotWriteIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write every file";
  const TempDir dir;
  dir.Write("text.txt", "abc");
  ASSERT_EQ(::chmod(dir.PathOf("text.txt").c_str(), 0444), 0);
  // Constructing the object is enough for the stop, before any write or Commit. The 7 passed in
  // comes back as the 0007 of the message.
  EXPECT_EQ(LineOf(StopOf([&] { common::FileReplacement(7, dir.PathOf("text.txt"), ".test-"); })),
            "Runtime error 005 at 0007:0020.\r\n");
  EXPECT_EQ(dir.Read("text.txt"), "abc");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"text.txt"});
}

TEST(FileReplacement, CtrlCRemovesTheTemporaryFileAndEndsTheProgram) {
  const TempDir dir;
  dir.Write("text.txt", "old");
  // The statement runs in a child process, so its exit does not end the tests, and the parent then
  // examines the folder the child left. The flush hands the half-written text to the temporary
  // file before the signal comes. The pattern requires that nothing is written to standard error.
  EXPECT_EXIT(
      {
        common::FileReplacement replacement(7, dir.PathOf("text.txt"), ".test-");
        replacement.File().Write("half");
        replacement.File().Flush();
        ::raise(SIGINT);
      },
      ::testing::ExitedWithCode(255), "^$");
  EXPECT_EQ(dir.Read("text.txt"), "old");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"text.txt"});
}

// Does nothing, since only its address matters: it marks the handler that was in place before a
// replacement began.
void ProgramInterrupt(int) {}

// What Ctrl-C does now: the program's own handler or another.
bool ProgramHandlesCtrlC() {
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  // Only a comparison of addresses, so no signal has to be raised to find out.
  return now.sa_handler == ProgramInterrupt;
}

TEST(FileReplacement, CtrlCIsTheProgramsOwnAgainOnceTheTemporaryFileIsGone) {
  const TempDir dir;
  dir.Write("text.txt", "old");
  struct sigaction program {};
  struct sigaction saved {};
  program.sa_handler = ProgramInterrupt;
  // The marker must be installed before the first replacement, which is expected to give back what
  // it found. The earlier action is saved and restored at the end, so that later tests in this
  // process do not inherit the marker.
  ASSERT_EQ(::sigaction(SIGINT, &program, &saved), 0);
  {
    common::FileReplacement committed(7, dir.PathOf("text.txt"), ".test-");
    EXPECT_FALSE(ProgramHandlesCtrlC());
    // Commit itself must give the handler back, which is why the next check stands inside the
    // block, before the destructor runs.
    committed.Commit();
    EXPECT_TRUE(ProgramHandlesCtrlC()) << "after the replacement";
  }
  {
    // Never committed, so here it is the destructor at the end of the block that must give the
    // handler back.
    common::FileReplacement abandoned(7, dir.PathOf("text.txt"), ".test-");
    EXPECT_FALSE(ProgramHandlesCtrlC());
  }
  EXPECT_TRUE(ProgramHandlesCtrlC()) << "after the temporary file was given up";
  ::sigaction(SIGINT, &saved, nullptr);
}

}  // namespace
