// The run record's layout with a fixed clock, and the log file's rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/arguments.h"
#include "tests/support/run_program.h"
#include "tests/support/terminal.h"
#include "tests/support/xlate_support.h"
#include "xlate/run_log.h"

namespace {

using common::Arguments;
using testing_support::LineOf;
using testing_support::StopOf;
using testing_support::TempDir;
using xlate::RunTime;

// Renders the record into memory, so that its layout can be compared without any log file.
std::string Record(const RunTime& now, const Arguments& arguments) {
  common::MemorySink log;
  xlate::PutRunRecord(log, now, arguments);
  return log.Bytes();
}

// Stands in for the clock: the fields are year, month, day, hour and minute, and the fixture hands
// the function itself to WriteRunRecord.
RunTime FixedTime() {
  return {2024, 3, 7, 9, 5};
}

const Arguments kArguments("/opt/xlate", {"-cdn_long_keys", "a.xlt", "b.xlt", "in.txt", "out.txt"});
// Month, day, hour and minute are padded with a blank to two places, and each argument is followed
// by a blank, so one also stands before the CR LF.
const std::string kRecord =
    "2024, 3, 7,  9: 5 / xlate -cdn_long_keys a.xlt b.xlt in.txt out.txt \r\n";

TEST(RunRecord, FieldsWidthsAndBlanks) {
  EXPECT_EQ(Record(FixedTime(), kArguments), kRecord);
  // Argument 0 is x here, yet the record says xlate: the name is not taken from the arguments.
  EXPECT_EQ(Record({1999, 12, 31, 23, 59}, Arguments("x", {"-", "1", "2", "3", "4"})),
            "1999,12,31, 23:59 / xlate - 1 2 3 4 \r\n");
  EXPECT_EQ(Record({12345, 1, 1, 0, 0}, Arguments("x", {"-", "1", "2", "3", "4"})),
            "12345, 1, 1,  0: 0 / xlate - 1 2 3 4 \r\n")
      << "a wider number is written whole";
}

TEST(RunLogPath, DriveLettersMapUnderMnt) {
  // The drive letter goes to lower case, while the rest of the path keeps its case, as the next
  // check shows.
  EXPECT_EQ(xlate::MapDosPath("e:\\s\\protokol.txt"), "/mnt/e/s/protokol.txt");
  EXPECT_EQ(xlate::MapDosPath("C:\\A\\b.TXT"), "/mnt/c/A/b.TXT");
  // With no separator after the colon, one is still put between the drive's folder and the name.
  EXPECT_EQ(xlate::MapDosPath("d:x.txt"), "/mnt/d/x.txt");
  EXPECT_EQ(xlate::MapDosPath("dir\\x.txt"), "dir/x.txt");

  ::unsetenv(xlate::kRunLogVariable);
  EXPECT_EQ(xlate::RunLogPath(), "/mnt/e/s/protokol.txt");
  ::setenv(xlate::kRunLogVariable, "", 1);
  EXPECT_EQ(xlate::RunLogPath(), "/mnt/e/s/protokol.txt") << "an empty value counts as unset";
  ::setenv(xlate::kRunLogVariable, "/tmp/log.txt", 1);
  EXPECT_EQ(xlate::RunLogPath(), "/tmp/log.txt");
  ::unsetenv(xlate::kRunLogVariable);
}

// Points the log variable at log.txt in a temporary folder, so no test touches the default log.
// The file is not created here: a test that wants a log writes one first. TearDown unsets the
// variable so that it does not leak into later tests.
class RunLogFile : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv(xlate::kRunLogVariable, dir.PathOf("log.txt").c_str(), 1); }
  void TearDown() override { ::unsetenv(xlate::kRunLogVariable); }
  void Append() { xlate::WriteRunRecord(kArguments, FixedTime); }
  TempDir dir;
};

TEST_F(RunLogFile, AppendsToAnExistingLog) {
  dir.Write("log.txt", "old line\r\n");
  Append();
  Append();
  EXPECT_EQ(dir.Read("log.txt"), "old line\r\n" + kRecord + kRecord);
}

TEST_F(RunLogFile, AMissingLogIsNeitherCreatedNorReported) {
  // The bare calls are checks too: a stop thrown out of Append would fail the test.
  Append();
  EXPECT_FALSE(dir.Exists("log.txt"));
  ::setenv(xlate::kRunLogVariable, dir.PathOf("no/dir/log.txt").c_str(), 1);
  Append();
  ::setenv(xlate::kRunLogVariable, dir.Path().c_str(), 1);
  Append();  // a directory cannot be opened as a file
}

TEST_F(RunLogFile, AReadOnlyLogIsPassedOverEvenForTheSuperuser) {
  dir.Write("log.txt", "old\r\n");
  // The superuser can open a file for writing whatever its mode bits say, so a successful open is
  // not enough to tell that the log may be written.
  ASSERT_EQ(::chmod(dir.PathOf("log.txt").c_str(), 0444), 0);
  Append();
  EXPECT_EQ(dir.Read("log.txt"), "old\r\n");
  // Giving the write permission back makes the same call append, so the mode alone held the record
  // off.
  ASSERT_EQ(::chmod(dir.PathOf("log.txt").c_str(), 0600), 0);
  Append();
  EXPECT_EQ(dir.Read("log.txt"), "old\r\n" + kRecord);
}

// Only a regular file is a log. Through a link the cut at a 0x1A and the record damaged a file
// that was no log; a FIFO or a terminal was written to.
TEST_F(RunLogFile, OnlyARegularFileIsALog) {
  // The explicit length 9 is needed because the literal holds two zero bytes, where a plain
  // conversion would end. The 0x1A lies close enough to the end to be cut if the link were
  // followed.
  const std::string data = std::string("binary\x1a\0\0", 9) + "tail";
  dir.Write("data.bin", data);
  ASSERT_EQ(::symlink("data.bin", dir.PathOf("log.txt").c_str()), 0);
  Append();
  EXPECT_EQ(dir.Read("data.bin"), data) << "a link";

  ASSERT_EQ(::mkfifo(dir.PathOf("fifo").c_str(), 0644), 0);
  // The reader is opened first because a FIFO without one would block or refuse a writer, and the
  // check would then pass for the wrong reason.
  const int reader = ::open(dir.PathOf("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::setenv(xlate::kRunLogVariable, dir.PathOf("fifo").c_str(), 1);
  Append();
  char byte;
  // With nothing written the read gives 0 or -1; a result of 1 would mean that part of a record
  // arrived.
  EXPECT_NE(::read(reader, &byte, 1), 1) << "a FIFO";
  ::close(reader);

  const testing_support::Terminal terminal;
  // The skip leaves the test here, after the link and FIFO checks have already run.
  if (!terminal.Ready()) GTEST_SKIP() << "no pseudo-terminal";
  ::setenv(xlate::kRunLogVariable, terminal.Name().c_str(), 1);
  Append();
  EXPECT_EQ(terminal.Shown(), "") << "a terminal";
}

TEST_F(RunLogFile, TheRecordReplacesAnEndOfTextMarkAmongTheLast128Bytes) {
  dir.Write("log.txt", "old\r\n\x1a");
  Append();
  EXPECT_EQ(dir.Read("log.txt"), "old\r\n" + kRecord);

  // The literal is split because a hex escape takes every hex digit that follows it: b and c would
  // otherwise become part of the escapes.
  dir.Write("log.txt",
            "a\x1a"
            "b\x1a"
            "c");
  Append();
  EXPECT_EQ(dir.Read("log.txt"), "a" + kRecord) << "cut before the first mark";

  // The file has 130 bytes, so the last 128 begin at offset 2, just behind the mark at offset 1.
  // The mark stays and the record goes to the end.
  const std::string far = "x\x1a" + std::string(128, 'y');  // 129 bytes from the end
  dir.Write("log.txt", far);
  Append();
  EXPECT_EQ(dir.Read("log.txt"), far + kRecord);

  // One byte less: of 129 bytes the last 128 begin at offset 1, exactly on the mark, so only the x
  // is kept.
  const std::string near = "x\x1a" + std::string(127, 'y');  // the first of the last 128
  dir.Write("log.txt", near);
  Append();
  EXPECT_EQ(dir.Read("log.txt"), "x" + kRecord);

  // Of these 212 bytes the last 128 begin at offset 84. The mark at offset 0 is out of reach and
  // the one at 201 is found, so the first 201 bytes stay.
  const std::string both = "\x1a" + std::string(200, 'z') + "\x1a" + std::string(10, 'z');
  dir.Write("log.txt", both);
  Append();
  EXPECT_EQ(dir.Read("log.txt"), both.substr(0, 201) + kRecord);
}

TEST_F(RunLogFile, AFailureAfterTheOpenIsTheFatalStop) {
  // These 5 bytes already fill the size limit set below, so the log opens but cannot take even one
  // byte more.
  dir.Write("log.txt", "old\r\n");
  // The log may not grow: the record's write fails as on a full disk.
  const common::Stop stop = testing_support::StopUnderFileSizeLimit(5, [&] { Append(); });
  EXPECT_EQ(LineOf(stop), "Runtime error 101 at 2006:0040.\r\n");
  EXPECT_EQ(stop.explanation, dir.PathOf("log.txt") + ": File too large");
}

}  // namespace
