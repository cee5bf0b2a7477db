// The conversion of a file, in process: blocks, the same file in place, short writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <random>

#include "tests/support/run_program.h"
#include "tests/support/xlate_support.h"
#include "xlate/byte_mapping.h"
#include "xlate/conversion.h"

namespace {

using testing_support::FilesIn;
using testing_support::LineOf;
using testing_support::StopOf;
using testing_support::StopUnderFileSizeLimit;
using testing_support::TempDir;
using xlate::ForwardTable;
using xlate_testing::ByteRange;

// Every value v to 255 - v.
ForwardTable Reversing() {
  ForwardTable table;
  // 255 is odd, so no value maps to itself: a byte the conversion skipped always shows, as 'a'
  // (97) must become 158. Applied twice the table restores the input, so a double conversion shows
  // as well.
  for (int value = 0; value < 256; ++value) table[value] = static_cast<unsigned char>(255 - value);
  return table;
}

// Computes 255 - v directly instead of reading Reversing(), so the expected bytes do not depend on
// the table handed to the conversion.
std::string Reversed(std::string bytes) {
  for (char& byte : bytes) byte = static_cast<char>(255 - static_cast<unsigned char>(byte));
  return bytes;
}

// Every byte value at every place of a block, with a tail of every length.
std::string EveryValueEverywhere() {
  std::string bytes;
  // 31 is odd, so each run of 256 holds every byte value once. Modulo 32 it equals -1, which puts
  // value v at place (shift - v) mod 32 of a 32-byte block: 0 stands at place 0 for shift 0, at
  // place 1 for shift 1. Shifts 0 to 31 therefore take every value through every place. The total
  // is 33 * 256 = 8448 bytes.
  for (int shift = 0; shift < 33; ++shift) {
    for (int value = 0; value < 256; ++value)
      bytes += static_cast<char>((value * 31 + shift) % 256);
  }
  return bytes;
}

std::string Mapped(const xlate::ByteMapping& mapping, std::string bytes, size_t count) {
  // Apply rewrites the buffer in place; bytes is this function's own copy, so the caller's input
  // stays intact for comparison. The count may be smaller than the buffer, which lets the caller
  // look at what lies behind it.
  mapping.Apply(reinterpret_cast<unsigned char*>(bytes.data()), count);
  return bytes;
}

TEST(ByteMapping, VectorsGiveTheBytesOfOneLookupPerByte) {
  ForwardTable identity, shiftedRows, random;
  // A fixed seed gives the same random table in every run, so a failure can be repeated.
  std::mt19937 engine(866);
  for (int value = 0; value < 256; ++value) {
    identity[value] = static_cast<unsigned char>(value);
    // Rows moved as a whole, as letters are between code pages, and one row left irregular.
    shiftedRows[value] = static_cast<unsigned char>(value < 0x80 ? value : value + 0x40);
    random[value] = static_cast<unsigned char>(engine());
  }
  // The rule above would give 0xF1 + 0x40 = 0x131, cut to 0x31. This one entry breaks the constant
  // offset of its row, so adding one offset per row is not enough to pass.
  shiftedRows[0xF1] = 0xB8;
  const std::string input = EveryValueEverywhere();
  for (const ForwardTable& table : {identity, shiftedRows, random, Reversing()}) {
    const xlate::ByteMapping best(table);
    const xlate::ByteMapping scalar(table, xlate::ByteMapping::Method::kScalar);
    EXPECT_FALSE(scalar.UsesVectors());
    std::string expected = input;
    // The index goes through unsigned char because char may be signed, and a byte such as 0xF1
    // would then index before the table.
    for (char& byte : expected) byte = static_cast<char>(table[static_cast<unsigned char>(byte)]);
    EXPECT_EQ(Mapped(scalar, input, input.size()), expected);
    // 8448 is a multiple of 32, and one less leaves a tail of 31; 31 alone is shorter than a
    // 32-byte block, 33 is one byte past it, and 0 must change nothing.
    for (size_t count : {input.size(), input.size() - 1, size_t{31}, size_t{33}, size_t{0}}) {
      const std::string result = Mapped(best, input, count);
      EXPECT_EQ(result.substr(0, count), expected.substr(0, count)) << count;
      EXPECT_EQ(result.substr(count), input.substr(count)) << "bytes past the count stay";
    }
  }
}

TEST(ConvertFile, EverySizeAroundTheBlock) {
  const TempDir dir;
  constexpr size_t kBlock = xlate::kBlockSize;
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{10000}, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 12345}) {
    std::string input;
    for (size_t i = 0; i < size; ++i) input += static_cast<char>(i * 7 % 256);
    dir.Write("in.bin", input);
    // The whole file is compared below, so any 'x' left behind a shorter result fails the test;
    // for size 0 the output must end up empty.
    dir.Write("out.bin", std::string(3 * kBlock, 'x'));  // an existing longer output is replaced
    xlate::ConvertFile(dir.PathOf("in.bin"), dir.PathOf("out.bin"), Reversing());
    EXPECT_EQ(dir.Read("out.bin"), Reversed(input)) << size;
  }
}

TEST(ConvertFile, OpenFailures) {
  const TempDir dir;
  // The number tells the kind of failure and the address the step: 2004:0010 for opening the
  // input, 2005:0020 for opening the output, 2005:0040 for writing.
  EXPECT_EQ(LineOf(StopOf([&] {
              xlate::ConvertFile(dir.PathOf("none"), dir.PathOf("out.bin"), Reversing());
            })),
            "Runtime error 002 at 2004:0010.\r\n");
  EXPECT_FALSE(dir.Exists("out.bin")) << "the output is created after the input is open";
  dir.Write("in.bin", "abc");
  EXPECT_EQ(LineOf(StopOf([&] {
              xlate::ConvertFile(dir.PathOf("in.bin"), dir.PathOf("no/out.bin"), Reversing());
            })),
            "Runtime error 003 at 2005:0020.\r\n");
  // The output path is the directory itself: it exists but cannot be opened for writing, hence 005
  // and not the 003 of a missing directory.
  EXPECT_EQ(
      LineOf(StopOf([&] { xlate::ConvertFile(dir.PathOf("in.bin"), dir.Path(), Reversing()); })),
      "Runtime error 005 at 2005:0020.\r\n");
  // /dev/full opens normally and refuses every write for lack of space, so the error comes from
  // the writing step, even for three bytes.
  EXPECT_EQ(
      LineOf(StopOf([&] { xlate::ConvertFile(dir.PathOf("in.bin"), "/dev/full", Reversing()); })),
      "Runtime error 101 at 2005:0040.\r\n");
}

// The replacing itself (permission bits, symbolic links, files this user may not write) is the
// file layer's and tested with it.
TEST(ConvertFile, TheSameFileIsConvertedInPlace) {
  const TempDir dir;
  const std::string input = ByteRange(0, 255) + std::string(25000, 'q');
  dir.Write("text.bin", input);
  // The directory must exist, or the system could not resolve "sub/../text.bin". That spelling
  // differs from the input path, so comparing the two strings would not reveal that they name one
  // file.
  ASSERT_EQ(::mkdir(dir.PathOf("sub").c_str(), 0755), 0);
  xlate::ConvertFile(dir.PathOf("text.bin"), dir.PathOf("sub/../text.bin"), Reversing());
  EXPECT_EQ(dir.Read("text.bin"), Reversed(input));
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"sub", "text.bin"}));
}

TEST(ConvertFile, AWriteThatStopsInTheMiddleOfABlockKeepsWhatWasWritten) {
  const TempDir dir;
  std::string input;
  while (input.size() < 3 * xlate::kBlockSize) input += ByteRange(0, 255);
  dir.Write("text.bin", input);
  // The second block is taken in part, then the disk is full.
  const size_t limit = xlate::kBlockSize + 1000;
  const common::Stop stop = StopUnderFileSizeLimit(limit, [&] {
    xlate::ConvertFile(dir.PathOf("text.bin"), dir.PathOf("out.bin"), Reversing());
  });
  EXPECT_EQ(LineOf(stop), "Runtime error 101 at 2005:0040.\r\n");
  EXPECT_EQ(dir.Read("out.bin"), Reversed(input.substr(0, limit)));
}

TEST(ConvertFile, AFailedInPlaceConversionLeavesTheFileAsItWas) {
  const TempDir dir;
  const std::string input(50000, 'a');
  dir.Write("text.bin", input);
  // Files of this process may grow to 20000 bytes only: the write stops in the first block.
  const common::Stop stop = StopUnderFileSizeLimit(20000, [&] {
    xlate::ConvertFile(dir.PathOf("text.bin"), dir.PathOf("text.bin"), Reversing());
  });
  EXPECT_EQ(LineOf(stop), "Runtime error 101 at 2005:0040.\r\n");
  // Every 'a' would have become 158, so even a partly converted file would differ from the input
  // here. The stop is the same as for a separate output, but nothing of the failed result may be
  // kept.
  EXPECT_EQ(dir.Read("text.bin"), input);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"text.bin"})
      << "the temporary file is gone";
}

}  // namespace
