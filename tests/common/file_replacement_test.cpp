// The replacing of a file as one unit: the new file in the old one's place, with its permission
// bits and extended attributes and through a symbolic link, or the old file untouched and nothing
// left beside it; and the ending signals, which remove the temporary file only while it exists.
#include "common/file_replacement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/stops_caught.h"

namespace {

using testing_support::FilesIn;
using testing_support::LineOf;
using testing_support::StopOf;
using testing_support::TempDir;

TEST(FileReplacement, TheNewFileTakesThePlaceAndThePermissionBitsOfTheOld) {
  const TempDir dir;
  dir.Write("text.txt", "old contents");
  ASSERT_EQ(::chmod(dir.PathOf("text.txt").c_str(), 0640), 0);
  {
    common::FileReplacement replacement(7, dir.PathOf("text.txt"), ".test-");
    replacement.File().Write("new");
    const std::vector<std::string> during = FilesIn(dir.Path());
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(during.front().starts_with(".test-")) << "the temporary file lies beside";
    EXPECT_EQ(dir.Read("text.txt"), "old contents") << "untouched until complete";
    replacement.Commit();
  }
  EXPECT_EQ(dir.Read("text.txt"), "new");
  struct stat info;
  ASSERT_EQ(::stat(dir.PathOf("text.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"text.txt"});
}

TEST(FileReplacement, ASymbolicLinkIsFollowedAndStaysALink) {
  const TempDir dir;
  ASSERT_EQ(::mkdir(dir.PathOf("real").c_str(), 0755), 0);
  dir.Write("real/text.txt", "abc");
  ASSERT_EQ(::symlink("real/text.txt", dir.PathOf("link.txt").c_str()), 0);
  {
    common::FileReplacement replacement(7, dir.PathOf("link.txt"), ".test-");
    replacement.File().Write("xyz");
    replacement.Commit();
  }
  EXPECT_EQ(dir.Read("real/text.txt"), "xyz");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.PathOf("link.txt")));
  EXPECT_EQ(FilesIn(dir.PathOf("real")), std::vector<std::string>{"text.txt"});
}

// A name no file stands for is refused as a file that cannot be opened for writing, or made,
// with the bits a created file gets, where the replacement may make it; a stop before the
// commit leaves no file behind.
TEST(FileReplacement, AMissingFileIsRefusedOrMade) {
  using Missing = common::FileReplacement::Missing;
  const TempDir dir;
  EXPECT_EQ(LineOf(StopOf([&] { common::FileReplacement(7, dir.PathOf("new.txt"), ".test-"); })),
            "Runtime error 002 at 0007:0020.\r\n");
  EXPECT_EQ(LineOf(StopOf([&] {
              common::FileReplacement(7, dir.PathOf("no/new.txt"), ".test-", Missing::kMade);
            })),
            "Runtime error 003 at 0007:0020.\r\n");
  {
    common::FileReplacement abandoned(7, dir.PathOf("new.txt"), ".test-", Missing::kMade);
    abandoned.File().Write("half");
  }
  EXPECT_TRUE(FilesIn(dir.Path()).empty());

  const mode_t mask = ::umask(027);
  {
    common::FileReplacement replacement(7, dir.PathOf("new.txt"), ".test-", Missing::kMade);
    replacement.File().Write("made");
    replacement.Commit();
  }
  ::umask(mask);
  EXPECT_EQ(dir.Read("new.txt"), "made");
  struct stat info;
  ASSERT_EQ(::stat(dir.PathOf("new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"new.txt"});
}

TEST(FileReplacement, AFileThisUserMayNotWriteIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write every file";
  const TempDir dir;
  dir.Write("text.txt", "abc");
  ASSERT_EQ(::chmod(dir.PathOf("text.txt").c_str(), 0444), 0);
  EXPECT_EQ(LineOf(StopOf([&] { common::FileReplacement(7, dir.PathOf("text.txt"), ".test-"); })),
            "Runtime error 005 at 0007:0020.\r\n");
  EXPECT_EQ(dir.Read("text.txt"), "abc");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"text.txt"});
}

// SIGTERM and SIGHUP once left the temporary file behind.
TEST(FileReplacement, CtrlCTermAndHangUpRemoveTheTemporaryFileAndEndTheProgram) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const TempDir dir;
    dir.Write("text.txt", "old");
    EXPECT_EXIT(
        {
          common::FileReplacement replacement(7, dir.PathOf("text.txt"), ".test-");
          replacement.File().Write("half");
          replacement.File().Flush();
          ::raise(signal);
        },
        ::testing::ExitedWithCode(signal == SIGINT ? 255 : 128 + signal), "^$");
    EXPECT_EQ(dir.Read("text.txt"), "old");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"text.txt"});
  }
}

void ProgramHandler(int) {}

// The signals that end a program at once: Ctrl-C, SIGTERM and SIGHUP.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Which of Ctrl-C, SIGTERM and SIGHUP the program's own handler takes now.
std::vector<bool> ProgramHandlesTheEndingSignals() {
  std::vector<bool> handled;
  for (const int signal : kEndingSignals) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    handled.push_back(now.sa_handler == ProgramHandler);
  }
  return handled;
}

TEST(FileReplacement, TheSignalsAreTheProgramsOwnAgainOnceTheTemporaryFileIsGone) {
  const TempDir dir;
  dir.Write("text.txt", "old");
  struct sigaction program {};
  program.sa_handler = ProgramHandler;
  struct sigaction saved[std::size(kEndingSignals)];
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    ASSERT_EQ(::sigaction(kEndingSignals[i], &program, &saved[i]), 0);
  const std::vector<bool> none(3, false), all(3, true);
  {
    common::FileReplacement committed(7, dir.PathOf("text.txt"), ".test-");
    EXPECT_EQ(ProgramHandlesTheEndingSignals(), none);
    committed.Commit();
    EXPECT_EQ(ProgramHandlesTheEndingSignals(), all) << "after the replacement";
  }
  {
    common::FileReplacement abandoned(7, dir.PathOf("text.txt"), ".test-");
    EXPECT_EQ(ProgramHandlesTheEndingSignals(), none);
  }
  EXPECT_EQ(ProgramHandlesTheEndingSignals(), all) << "after the temporary file was given up";
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    ::sigaction(kEndingSignals[i], &saved[i], nullptr);
}

// As a copy that keeps them would: the replaced file lost its extended attributes.
TEST(FileReplacement, TheNewFileTakesTheExtendedAttributesOfTheOld) {
  const TempDir dir;
  dir.Write("text.txt", "old");
  const std::string path = dir.PathOf("text.txt");
  const std::string binary("\0\x01\xff", 3);
  if (::setxattr(path.c_str(), "user.origin", "scanner", 7, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user attributes";
  }
  ASSERT_EQ(::setxattr(path.c_str(), "user.binary", binary.data(), binary.size(), 0), 0);
  ASSERT_EQ(::setxattr(path.c_str(), "user.empty", "", 0, 0), 0);
  {
    common::FileReplacement replacement(7, path, ".test-");
    replacement.File().Write("new");
    replacement.Commit();
  }
  EXPECT_EQ(dir.Read("text.txt"), "new");
  const auto attribute = [&](const char* name) {
    char value[64];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(size));
  };
  EXPECT_EQ(attribute("user.origin"), "scanner");
  EXPECT_EQ(attribute("user.binary"), binary);
  EXPECT_EQ(attribute("user.empty"), "");
}

}  // namespace
