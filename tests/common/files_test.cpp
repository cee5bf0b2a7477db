#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/program.h"
#include "common/text_output.h"
#include "tests/support/run_program.h"
#include "tests/support/stops_caught.h"

namespace {

using common::DosErrorNumber;
using common::FileOp;
using common::Stop;
using testing_support::StopOf;
using testing_support::TempDir;

// The next byte of a file, or 0 and a failure when it is at its end.
char NextByte(common::InFile& file) {
  if (file.AtEnd()) {
    ADD_FAILURE() << file.Name() << " is at its end";
    return 0;
  }
  return file.Take();
}

TEST(DosErrorNumber, MapsSystemErrorsByOperation) {
  const TempDir dir;
  const std::string inExisting = dir.PathOf("missing.txt");
  const std::string inMissingDir = dir.PathOf("nodir/missing.txt");
  struct Case {
    FileOp op;
    int error;
    std::string path;
    int expected;
  };
  const Case cases[] = {
      {FileOp::kOpen, ENOENT, inExisting, 2},
      {FileOp::kCreate, ENOENT, inMissingDir, 3},
      {FileOp::kOpen, ENOENT, "plain.txt", 2},
      {FileOp::kOpen, ENOTDIR, inExisting, 3},
      {FileOp::kOpen, EMFILE, inExisting, 4},
      {FileOp::kCreate, ENFILE, inExisting, 4},
      {FileOp::kOpen, EACCES, inExisting, 5},
      {FileOp::kCreate, EPERM, inExisting, 5},
      {FileOp::kCreate, EISDIR, inExisting, 5},
      {FileOp::kOpen, ELOOP, inExisting, 5},
      {FileOp::kCreate, EROFS, inExisting, 150},
      {FileOp::kOpen, ENXIO, inExisting, 152},
      {FileOp::kRead, EIO, "", 161},
      {FileOp::kRead, ENODEV, "", 152},
      {FileOp::kWrite, ENOSPC, "", 101},
      {FileOp::kWrite, EDQUOT, "", 101},
      {FileOp::kClose, EFBIG, "", 101},
      {FileOp::kWrite, EROFS, "", 150},
      {FileOp::kWrite, EIO, "", 160},
      {FileOp::kClose, EIO, "", 160},
      {FileOp::kWrite, ENXIO, "", 152},
      {FileOp::kOpen, EROFS, inExisting, 5},
      {FileOp::kReplace, EROFS, inExisting, 150},
      {FileOp::kReplace, ENOENT, inMissingDir, 3},
      {FileOp::kReplace, EXDEV, inExisting, 5},
      {FileOp::kSync, ENOSPC, "", 101},
      {FileOp::kSync, EROFS, "", 160},
      {FileOp::kSync, EIO, "", 160},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorNumber(c.op, c.error, c.path), c.expected)
        << static_cast<int>(c.op) << " " << c.error << " " << c.path;
  }
}

TEST(InFile, OpenFailuresAndTheEnd) {
  const TempDir dir;
  dir.Write("two.bin", "ab");
  common::InFile missing(0x42);
  Stop stop = StopOf([&] { missing.Open(dir.PathOf("none")); });
  EXPECT_TRUE(stop.IsFatal());
  EXPECT_EQ(stop.status, 2);
  EXPECT_EQ(common::ConsoleLine(stop), "Runtime error 002 at 0042:0010.");

  common::InFile directory(0x42);
  EXPECT_EQ(StopOf([&] { directory.Open(dir.Path()); }).status, 5);

  common::InFile file(0x42);
  file.Open(dir.PathOf("two.bin"));
  EXPECT_EQ(NextByte(file), 'a');
  EXPECT_EQ(NextByte(file), 'b');
  EXPECT_TRUE(file.AtEnd());
}

// A file mapped gives every byte it held when opened, an empty one none, and what cannot be
// mapped is the read's fatal stop; the bytes stay readable until the file is closed.
TEST(InFile, MapsARegularFileWhole) {
  const TempDir dir;
  const std::string bytes = std::string(10000, 'x') + "end";
  dir.Write("data.bin", bytes);
  dir.Write("empty.bin", "");
  common::InFile file(0x42);
  file.Open(dir.PathOf("data.bin"));
  const std::string_view mapped = file.Map();
  EXPECT_EQ(mapped, bytes);
  // A new file in its place, as a replacement puts it there, leaves the mapping as it was.
  dir.Write("new.bin", "new");
  ASSERT_EQ(::rename(dir.PathOf("new.bin").c_str(), dir.PathOf("data.bin").c_str()), 0);
  EXPECT_EQ(mapped, bytes);
  file.Close();

  common::InFile empty(0x42);
  empty.Open(dir.PathOf("empty.bin"));
  EXPECT_TRUE(empty.Map().empty());
  empty.Close();

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  common::InFile pipe(0x42);
  pipe.Adopt(ends[0], "pipe");
  const Stop stop = StopOf([&] { pipe.Map(); });
  EXPECT_EQ(common::ConsoleLine(stop), "Runtime error 152 at 0042:0030.");
  ::close(ends[1]);
}

TEST(InFile, BlocksAfterBytes) {
  const TempDir dir;
  dir.Write("data.bin", "0123456789");
  common::InFile file(1);
  file.Open(dir.PathOf("data.bin"));
  EXPECT_EQ(NextByte(file), '0');
  char block[8];
  ASSERT_EQ(file.ReadBlock(block, sizeof block), 8u);
  EXPECT_EQ(std::string_view(block, 8), "12345678");
  ASSERT_EQ(file.ReadBlock(block, sizeof block), 1u);
  EXPECT_EQ(block[0], '9');
  EXPECT_EQ(file.ReadBlock(block, sizeof block), 0u);
}

TEST(InFile, AdoptsAnOpenDescriptor) {
  const TempDir dir;
  dir.Write("data.bin", "line\nrest");
  common::InFile file(1);
  const int fd = ::open(dir.PathOf("data.bin").c_str(), O_RDONLY);
  file.Adopt(fd, "data.bin");
  EXPECT_EQ(NextByte(file), 'l');
  char block[16];
  EXPECT_EQ(file.ReadBlock(block, sizeof block), 8u);
  EXPECT_TRUE(file.AtEnd());
  file.Close();
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the adopted descriptor is closed with the file";
}

// A keyboard gives a line at a time: the byte reader must take what one read gives and not wait
// for more. Here a second read would find nothing yet (and fail, as the pipe does not block).
TEST(InFile, TakesALineFromAPipeWithoutWaitingForMore) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  ASSERT_EQ(::write(ends[1], "\r\n", 2), 2);
  common::InFile keyboard(1);
  keyboard.Adopt(ends[0], common::kStandardInput);
  EXPECT_EQ(NextByte(keyboard), '\r');
  EXPECT_EQ(NextByte(keyboard), '\n');
  keyboard.Close();
  ::close(ends[1]);
}

TEST(OutFile, CreateFailuresAndAFullDisk) {
  const TempDir dir;
  common::OutFile inMissingDir(7);
  EXPECT_EQ(StopOf([&] { inMissingDir.Create(dir.PathOf("no/such/file")); }).status, 3);
  common::OutFile onDirectory(7);
  EXPECT_EQ(StopOf([&] { onDirectory.Create(dir.Path()); }).status, 5);

  common::OutFile full(7);
  full.Create("/dev/full");
  full.Write("some bytes");  // buffered: the failure shows at the close
  const Stop stop = StopOf([&] { full.Close(); });
  EXPECT_EQ(stop.status, 101);
  EXPECT_EQ(common::ConsoleLine(stop), "Runtime error 101 at 0007:0040.");
}

// The check before the first output of a run is created stops as the create itself would, with
// the same status, location and explanation, or not at all where the create succeeds; and it
// makes, empties and opens nothing.
TEST(OutFile, TheCheckBeforeACreateStopsAsTheCreateWould) {
  const TempDir dir;
  ASSERT_EQ(::mkdir(dir.PathOf("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("nodir/x", dir.PathOf("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("file.txt", dir.PathOf("link").c_str()), 0);
  ASSERT_EQ(::symlink("sub/new.txt", dir.PathOf("to-new").c_str()), 0);
  const auto stopOf = [](const std::function<void()>& work) -> std::optional<Stop> {
    try {
      work();
    } catch (const Stop& stop) {
      return stop;
    }
    return std::nullopt;
  };
  for (const std::string name : {"nodir/x", "file.txt/x", "sub", "dangling", "file.txt", "new.txt",
                                 "link", "to-new", "sub/../new.txt", "/dev/null", "-"}) {
    dir.Write("file.txt", "keep");
    const std::string path = name.starts_with("/") || name == "-" ? name : dir.PathOf(name);
    const std::optional<Stop> checked = stopOf([&] { common::OutFile(7).CheckCreatable(path); });
    EXPECT_EQ(dir.Read("file.txt"), "keep") << name;
    EXPECT_FALSE(dir.Exists("new.txt") || dir.Exists("sub/new.txt")) << name;
    if (name == "-") {
      EXPECT_FALSE(checked) << "standard output is always there";
      continue;
    }
    common::OutFile file(7);
    const std::optional<Stop> created = stopOf([&] { file.Create(path); });
    file.Close();
    ASSERT_EQ(checked.has_value(), created.has_value()) << name;
    if (created) {
      EXPECT_EQ(common::ConsoleLine(*checked), common::ConsoleLine(*created)) << name;
      EXPECT_EQ(checked->explanation, created->explanation) << name;
    }
    std::filesystem::remove(dir.PathOf("new.txt"));
    std::filesystem::remove(dir.PathOf("sub/new.txt"));
  }
}

// Standard streams are compared with files by what they are open on; a device is no file that
// could be written over.
TEST(StandardStreams, AStreamIsTheFileItIsOpenOn) {
  const TempDir dir;
  dir.Write("a.txt", "x");
  dir.Write("b.txt", "y");
  const int a = ::open(dir.PathOf("a.txt").c_str(), O_RDONLY);
  const int again = ::open(dir.PathOf("a.txt").c_str(), O_WRONLY);
  const int b = ::open(dir.PathOf("b.txt").c_str(), O_RDONLY);
  const int null = ::open("/dev/null", O_RDONLY);
  const int nullAgain = ::open("/dev/null", O_WRONLY);
  ASSERT_TRUE(a >= 0 && again >= 0 && b >= 0 && null >= 0 && nullAgain >= 0);
  ASSERT_EQ(::link(dir.PathOf("a.txt").c_str(), dir.PathOf("hard.txt").c_str()), 0);
  EXPECT_TRUE(common::StreamIsFile(a, dir.PathOf("a.txt")));
  EXPECT_TRUE(common::StreamIsFile(again, dir.PathOf("hard.txt")));
  EXPECT_FALSE(common::StreamIsFile(a, dir.PathOf("b.txt")));
  EXPECT_FALSE(common::StreamIsFile(a, dir.PathOf("none.txt"))) << "a file not made yet";
  EXPECT_FALSE(common::StreamIsFile(null, "/dev/null"));
  EXPECT_TRUE(common::StreamsAreOneFile(a, again));
  EXPECT_FALSE(common::StreamsAreOneFile(a, b));
  EXPECT_FALSE(common::StreamsAreOneFile(null, nullAgain));
  for (const int fd : {a, again, b, null, nullAgain}) ::close(fd);
}

// The appending open, which xlate's run log is built on.
TEST(OpenForAppending, OpensOnlyWhatExists) {
  const TempDir dir;
  common::OutFile file(1);
  EXPECT_FALSE(file.OpenForAppending(dir.PathOf("none.txt")));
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

// Runs RunProgram with the console in a file; gives the status and what the console got.
std::pair<int, std::string> RunWithConsole(const std::function<void()>& work) {
  const TempDir dir;
  common::OutFile console(9);
  console.Create(dir.PathOf("console"));
  const int status = common::RunProgram("test", console, work);
  return {status, dir.Read("console")};
}

TEST(RunProgram, TurnsStopsIntoMessagesAndStatuses) {
  EXPECT_EQ(RunWithConsole([] {}), std::make_pair(0, std::string()));
  EXPECT_EQ(RunWithConsole([] { common::OrderlyStop("Net XLATE !!!"); }),
            std::make_pair(1, std::string("Net XLATE !!!\r\n")));
  EXPECT_EQ(RunWithConsole([] { common::OrderlyStop("usage", {}, 0); }),
            std::make_pair(0, std::string("usage\r\n")));
  EXPECT_EQ(RunWithConsole([] {
              common::FatalStop(2, {0x1001, 0x0010});
            }),
            std::make_pair(2, std::string("Runtime error 002 at 1001:0010.\r\n")));
}

TEST(RunProgram, OutputsAreFlushedAtAStopAndTheirFailuresReported) {
  const TempDir dir;
  auto [status, console] = RunWithConsole([&] {
    common::OutFile out(3);
    out.Create(dir.PathOf("out.txt"));
    common::PutLine(out, "written before the stop");
    common::OrderlyStop("stopped");
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(console, "stopped\r\n");
  EXPECT_EQ(dir.Read("out.txt"), "written before the stop\r\n");

  // The stop's own message gives way to the failure that the closing revealed.
  std::tie(status, console) = RunWithConsole([&] {
    common::OutFile out(3);
    out.Create("/dev/full");
    common::PutLine(out, "lost");
    common::OrderlyStop("stopped");
  });
  EXPECT_EQ(status, 101);
  EXPECT_EQ(console, "Runtime error 101 at 0003:0040.\r\n");

  // A fatal stop keeps its own number: the first failure decides.
  std::tie(status, console) = RunWithConsole([&] {
    common::OutFile out(3);
    out.Create("/dev/full");
    common::PutLine(out, "lost");
    common::FatalStop(2, {1, 0x10});
  });
  EXPECT_EQ(status, 2);
}

TEST(RunProgram, AFailingConsoleDecidesTheStatus) {
  common::OutFile console(9);
  console.Create("/dev/full");
  EXPECT_EQ(common::RunProgram("test", console, [&] { common::PutLine(console, "hello"); }), 101);
  common::OutFile stopping(9);
  stopping.Create("/dev/full");
  EXPECT_EQ(common::RunProgram("test", stopping, [] { common::FatalStop(3, {1, 1}); }), 3);
}

TEST(Names, NormalizedByName) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {{"/a/b/../c", "/a/c"},      {"/a//b/./c/", "/a/b/c"},          {"/..", "/"},
                        {"x.txt", here + "/x.txt"}, {"sub/../x.txt", here + "/x.txt"}, {"/", "/"}};
  for (const Case& c : cases) EXPECT_EQ(common::NormalizePath(c.path), c.expected) << c.path;
}

TEST(Names, ParentDirectory) {
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {{"/a/b/c.txt", "/a/b"}, {"a/b.txt", "a"}, {"/b.txt", "/"}, {"b.txt", "."}};
  for (const Case& c : cases) EXPECT_EQ(common::ParentDirectory(c.path), c.expected) << c.path;
}

TEST(Names, SameFileByInodeOrByName) {
  const TempDir dir;
  dir.Write("a.txt", "x");
  ASSERT_EQ(::mkdir(dir.PathOf("sub").c_str(), 0755), 0);
  ASSERT_EQ(::link(dir.PathOf("a.txt").c_str(), dir.PathOf("hard.txt").c_str()), 0);
  ASSERT_EQ(::symlink("a.txt", dir.PathOf("soft.txt").c_str()), 0);
  EXPECT_TRUE(common::SameFile(dir.PathOf("a.txt"), dir.PathOf("sub/../a.txt")));
  EXPECT_TRUE(common::SameFile(dir.PathOf("a.txt"), dir.PathOf("hard.txt")));
  EXPECT_TRUE(common::SameFile(dir.PathOf("a.txt"), dir.PathOf("soft.txt")));
  EXPECT_TRUE(common::SameFile(dir.PathOf("new.txt"), dir.PathOf("sub/../new.txt")));
  EXPECT_FALSE(common::SameFile(dir.PathOf("a.txt"), dir.PathOf("new.txt")));
}

// A link to a file not made yet is that file: "ln -s protokol.txt lnk" made lnk no clash.
TEST(Names, SameFileFollowsTheLinksOfANameThatCannotBeExamined) {
  const TempDir dir;
  ASSERT_EQ(::mkdir(dir.PathOf("sub").c_str(), 0755), 0);
  const std::vector<std::pair<std::string, std::string>> links = {
      {"lnk", "protokol.txt"},
      {"chain", "lnk"},
      {"sub/up", "../protokol.txt"},
      {"absolute", dir.PathOf("protokol.txt")},
      {"elsewhere", "other.txt"},
      {"loop1", "loop2"},
      {"loop2", "loop1"},
  };
  for (const auto& [name, target] : links)
    ASSERT_EQ(::symlink(target.c_str(), dir.PathOf(name).c_str()), 0) << name;
  struct Case {
    std::string name;
    bool same;
  };
  const Case cases[] = {{"lnk", true},         {"chain", true},      {"sub/up", true},
                        {"absolute", true},    {"elsewhere", false}, {"loop1", false},
                        {"protokol.txt", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(common::SameFile(dir.PathOf(c.name), dir.PathOf("protokol.txt")), c.same) << c.name;
    EXPECT_EQ(common::SameFile(dir.PathOf("protokol.txt"), dir.PathOf(c.name)), c.same) << c.name;
  }
  EXPECT_EQ(common::FollowLinks(dir.PathOf("sub/up")), dir.PathOf("sub/../protokol.txt"));
  EXPECT_EQ(common::FollowLinks("no-link.txt"), "no-link.txt");
}

// Runs in a folder while it lives, and goes back to where it was.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    EXPECT_NE(::getcwd(before_, sizeof before_), nullptr);
    EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
  }
  ~InFolder() { EXPECT_EQ(::chdir(before_), 0); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  char before_[4096];
};

// Two names of a file not made yet are one file when they put it in the same folder under the
// same name: the folder as the system finds it, through links to folders, "/proc/self/cwd" and a
// working folder reached through a link, not as the text of the path reads.
TEST(Names, SameFileFindsTheFolderOfANewFileAsTheSystemDoes) {
  const TempDir dir;
  for (const char* folder : {"real", "real/deep", "real/deep/er"})
    ASSERT_EQ(::mkdir(dir.PathOf(folder).c_str(), 0755), 0) << folder;
  const std::vector<std::pair<std::string, std::string>> links = {
      {"lnk", "real"},
      {"real/ld", "."},
      {"real/sub", "deep/er"},
      {"real/chain", "sub/../n1"},
  };
  for (const auto& [name, target] : links)
    ASSERT_EQ(::symlink(target.c_str(), dir.PathOf(name).c_str()), 0) << name;
  const InFolder inside(dir.PathOf("lnk"));
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"/proc/self/cwd/w.out", "w.out", true},
      {"ld/o.out", "o.out", true},
      {"ld/ld/./protokol.txt", "protokol.txt", true},
      {"sub/../n1", "deep/n1", true},
      {"sub/../n1", "n1", false},
      {"ld/chain", "deep/n1", true},
      {"deep/er/../n1", "deep/n1", true},
      {dir.PathOf("lnk/w.tsv"), "w.tsv", true},
      {dir.PathOf("lnk/w.tsv"), dir.PathOf("real/w.tsv"), true},
      {"ld/o.out", "deep/o.out", false},
      {"ld/o.out", "ld/p.out", false},
      // A folder that is not there: the names are compared as they read.
      {"none/../n1", "n1", true},
      {"none/n1", "n1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(common::SameFile(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

}  // namespace
