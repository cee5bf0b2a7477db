// The sample format and the tables, on samples in memory and in files.
#include <gtest/gtest.h>

#include "common/byte_stream.h"
#include "tests/support/run_program.h"
#include "tests/support/xlate_support.h"
#include "xlate/segments.h"
#include "xlate/tables.h"

namespace {

using common::MemorySource;
using common::Stop;
using testing_support::LineOf;
using testing_support::StopOf;
using xlate::ConversionTables;
using xlate_testing::ByteRange;
using xlate_testing::Sample;

// Builds both tables from samples in memory. The names s1.xlt and s2.xlt turn up in the
// explanations of stops, and the segments show in runtime error lines which sample failed.
ConversionTables Build(const std::string& sample1, const std::string& sample2, bool debug = false) {
  MemorySource source1(sample1), source2(sample2);
  return xlate::BuildTables({source1, xlate::kSample1Segment, "s1.xlt"},
                            {source2, xlate::kSample2Segment, "s2.xlt"}, debug);
}

std::string StopLineOf(const std::string& sample1, const std::string& sample2) {
  return LineOf(StopOf([&] { Build(sample1, sample2); }));
}

// What SkipToSymbols leaves unread, or the line it stops with.
std::string AfterSkip(const std::string& sample) {
  // SkipToSymbols moves this source forward, so the window left afterwards starts at the first
  // symbol.
  MemorySource source(sample);
  try {
    xlate::SkipToSymbols({source, 0x2002, "s.xlt"});
  } catch (const Stop& stop) {
    return "stop: " + LineOf(stop);
  }
  return std::string(source.Window());
}

TEST(SkipToSymbols, HeaderCommentAndMarker) {
  EXPECT_EQ(AfterSkip("XLATE\r\n^$^\r\nA"), "A") << "marker right after the header";
  EXPECT_EQ(AfterSkip(Sample("abc", "any comment")), "abc");
  EXPECT_EQ(AfterSkip("XLATE\r\nline one\r\nends in ^$^\r\nxy"), "xy")
      << "a comment line that ends in the marker";
  EXPECT_EQ(AfterSkip("XLATE\r\na^$^\nb^$^\r\nz"), "z") << "^$^ with LF alone is no marker";
  EXPECT_EQ(AfterSkip("XLATE\r\n^$^\r\n^$^\r\n"), "^$^\r\n") << "the first marker ends the comment";
  // The comment line is empty here, and the 0x1A after the marker is an ordinary symbol, not an
  // end of text.
  EXPECT_EQ(AfterSkip("XLATE\r\n\r\n^$^\r\n\x1a\r\n"), "\x1a\r\n") << "symbols are raw bytes";
}

TEST(SkipToSymbols, StopsOnAMissingHeaderOrMarker) {
  const std::string noHeader = "stop: Net XLATE !!!\r\n";
  const std::string noMarker = "stop: Net ^$^ !!!\r\n";
  EXPECT_EQ(AfterSkip("XLATE\n^$^\r\nabc"), noHeader) << "LF alone after XLATE";
  EXPECT_EQ(AfterSkip("xlate\r\n^$^\r\nabc"), noHeader) << "lower case";
  EXPECT_EQ(AfterSkip(" XLATE\r\n^$^\r\nabc"), noHeader);
  // The marker line is complete, but at least one symbol must follow it, so a sample that ends
  // there is reported as having no marker.
  EXPECT_EQ(AfterSkip("XLATE\r\n^$^\r\n"), noMarker) << "marker as the last five bytes";
  EXPECT_EQ(AfterSkip("XLATE\r\ncomment ^$^\r\n"), noMarker);
  EXPECT_EQ(AfterSkip("XLATE\r\nno marker at all"), noMarker);
  EXPECT_EQ(AfterSkip("XLATE\r\n^$^\nabc"), noMarker);
  EXPECT_EQ(AfterSkip("XLATE\r\n^$^\r"), noMarker);
}

// Each stop says in plain words what is wrong with the sample, and where: a file with Unix line
// ends once got "Net XLATE !!!" though it began with XLATE.
TEST(SkipToSymbols, EachStopExplainsWhatIsWrong) {
  struct Case {
    std::string sample, explanation;
  };
  const Case cases[] = {
      {"XLATE\n^$^\nabc",
       "the first line is not XLATE ended by CR LF (a file with Unix line ends?)"},
      {"xlate\r\n^$^\r\nabc", "the first line is not XLATE ended by CR LF, as every sample begins"},
      {"XLATE\r\ncomment\r\n^$^\r\n",
       "nothing follows the marker ^$^ on line 3; the symbols come after it"},
      {"XLATE\r\nends in ^$^\r\n",
       "nothing follows the marker ^$^ on line 2; the symbols come after it"},
      {"XLATE\r\ncomment\r\n^$^\nabc",
       "the marker ^$^ on line 3 ends in LF alone, not CR LF (a file with Unix line ends?)"},
      {"XLATE\r\nno marker",
       "no line ends in the marker ^$^ and CR LF; the symbols follow such a line"},
      {"XLATE\r", "the file ends within its first line, XLATE and CR LF"},
      {"XLATE\r\n",
       "the file ends after its first line; the marker ^$^ and the symbols follow that line"},
  };
  for (const Case& c : cases) {
    MemorySource source(c.sample);
    EXPECT_EQ(StopOf([&] {
                xlate::SkipToSymbols({source, 0x2002, "s.xlt"});
              }).explanation,
              "s.xlt: " + c.explanation)
        << c.sample;
  }
}

// The header XLATE CR LF takes 7 bytes. A shorter sample fails while these are read, before any
// comparison, so it gets the runtime error and not the header message. With exactly 7 good bytes
// the header passes and the next read fails.
TEST(SkipToSymbols, ShortSamplesReadPastTheirEnd) {
  const std::string pastEnd = "stop: Runtime error 100 at 2002:0030.\r\n";
  EXPECT_EQ(AfterSkip(""), pastEnd);
  EXPECT_EQ(AfterSkip("XLATE"), pastEnd) << "5 bytes";
  EXPECT_EQ(AfterSkip("XLATE\r"), pastEnd) << "6 bytes";
  EXPECT_EQ(AfterSkip("XLATE\r\n"), pastEnd) << "7 bytes: the first read after the header";
  // All 7 bytes can be read here, so the comparison is reached and decides the message.
  EXPECT_EQ(AfterSkip("XLATE\rx"), "stop: Net XLATE !!!\r\n") << "7 bytes, not the header";
}

TEST(BuildTables, IdentityOutsideTheSymbolsAndPairsInFileOrder) {
  // The comments differ in length to show that pairing starts after each marker. CR and LF stand
  // at the same places in both samples and so map to themselves.
  const ConversionTables tables = Build(Sample("ab\r\n"), Sample("xy\r\n", "a longer comment"));
  for (int value = 0; value < 256; ++value) {
    // The tables are not inverses outside the pairs: a goes to x, but x, which is no symbol of
    // sample 1, also stays x.
    const int forward = value == 'a' ? 'x' : value == 'b' ? 'y' : value;
    const int back = value == 'x' ? 'a' : value == 'y' ? 'b' : value;
    EXPECT_EQ(tables.forward[value], forward) << value;
    EXPECT_EQ(tables.back[value], back) << value;
  }
}

TEST(BuildTables, OneSymbolIsOnePair) {
  const ConversionTables tables = Build("XLATE\r\n^$^\r\nA", "XLATE\r\n^$^\r\nZ", true);
  int defined = 0;
  // Counting starts at 33 because debug mode leaves the values up to 32 as they are; they would be
  // counted as defined without any pair.
  for (int value = 33; value < 256; ++value) defined += tables.forward[value] != '-';
  EXPECT_EQ(defined, 1);
  EXPECT_EQ(tables.forward['A'], 'Z');
  EXPECT_EQ(tables.back['Z'], 'A');
}

TEST(BuildTables, DebugModeMarksEveryOpenValueAbove32) {
  const ConversionTables tables = Build(Sample("AB"), Sample("AB"), true);
  for (int value = 0; value < 256; ++value) {
    // Blanks and control characters, line ends among them, keep their values even when no pair
    // names them. The value of '-' itself comes out the same either way.
    const int expected = value <= 32 || value == 'A' || value == 'B' ? value : '-';
    EXPECT_EQ(tables.forward[value], expected) << value;
    EXPECT_EQ(tables.back[value], expected) << value;
  }
}

TEST(BuildTables, TheLastPairWinsAndSample1DecidesTheCount) {
  // The pairs are a-x, b-y and a-z. The third overwrites the forward entry of a, but back entries
  // are filed under the symbol of sample 2, so x and z both lead back to a.
  ConversionTables tables = Build(Sample("aba"), Sample("xyz"));
  EXPECT_EQ(tables.forward['a'], 'z');
  EXPECT_EQ(tables.back['x'], 'a');
  EXPECT_EQ(tables.back['z'], 'a');
  // Two symbols of sample 1 share x, so a is lost on the way back. Sample 1 ends after two pairs,
  // and q is never paired.
  tables = Build(Sample("ab"), Sample("xxq"));
  EXPECT_EQ(tables.back['x'], 'b') << "the last pair decides the back entry";
  EXPECT_EQ(tables.back['q'], 'q') << "extra symbols of sample 2 are ignored";
}

TEST(BuildTables, LinesOfDifferentLengthShiftThePairs) {
  // Symbols are paired by position, not by line. Both samples hold six bytes, so nothing stops the
  // build: the CR of sample 1 meets c, its LF meets CR, and its c meets LF, until d meets d again.
  const ConversionTables tables = Build(Sample("ab\r\ncd"), Sample("abc\r\nd"));
  EXPECT_EQ(tables.forward['a'], 'a');
  EXPECT_EQ(tables.forward['b'], 'b');
  EXPECT_EQ(tables.forward['\r'], 'c');
  EXPECT_EQ(tables.forward['\n'], '\r');
  EXPECT_EQ(tables.forward['c'], '\n');
  EXPECT_EQ(tables.forward['d'], 'd');
}

TEST(BuildTables, SampleFaultsInTheirOrder) {
  // The third symbol, c, has no partner: the read past the end of sample 2 is reported at that
  // sample's segment.
  EXPECT_EQ(StopLineOf(Sample("abc"), Sample("xy")), "Runtime error 100 at 2003:0030.\r\n")
      << "a shorter sample 2";
  EXPECT_EQ(StopLineOf("XLATE\n^$^\r\nab", Sample("xy")), "Net XLATE !!!\r\n");
  EXPECT_EQ(StopLineOf(Sample("ab"), "XLATE"), "Runtime error 100 at 2003:0030.\r\n");
  // Both samples are faulty. The three bytes of sample 2 would give runtime error 100, so the
  // marker message proves that sample 1 was judged before sample 2 was read.
  EXPECT_EQ(StopLineOf(Sample(""), "bad"), "Net ^$^ !!!\r\n") << "sample 1 is examined first";
  EXPECT_EQ(StopLineOf(Sample("a"), "XLATE\r\n^$^\r\n"), "Net ^$^ !!!\r\n");
  // The console line gives only a number and a place; the explanation must name both files.
  EXPECT_EQ(StopOf([&] { Build(Sample("abc"), Sample("xy")); }).explanation,
            "s2.xlt: it holds fewer symbols than s1.xlt; the two samples hold the same symbols, "
            "one for one");
}

TEST(BuildTables, FromFilesOpensBothBeforeReadingEither) {
  const testing_support::TempDir dir;
  // Holding all 256 values, this sample also has CR, LF and 0x1A among its symbols, and none of
  // them may end the reading early.
  dir.Write("good.xlt", Sample(ByteRange(0, 255)));
  dir.Write("bad.xlt", "not a sample");
  const auto path = [&](const char* name) { return xlate::SampleLocation{dir.PathOf(name), ""}; };
  // Sample 1 is malformed and sample 2 does not exist. The error of the second open comes out, so
  // no content was examined before both files were open.
  EXPECT_EQ(LineOf(StopOf([&] { xlate::BuildTables(path("bad.xlt"), path("none.xlt"), false); })),
            "Runtime error 002 at 2003:0010.\r\n")
      << "a missing sample 2 comes before the fault of sample 1";
  EXPECT_EQ(LineOf(StopOf([&] { xlate::BuildTables(path("none.xlt"), path("good.xlt"), false); })),
            "Runtime error 002 at 2002:0010.\r\n");
  // A missing folder gives error 003, where a missing file in an existing folder gives 002.
  EXPECT_EQ(LineOf(StopOf([&] { xlate::BuildTables(path("no/x.xlt"), path("good.xlt"), false); })),
            "Runtime error 003 at 2002:0010.\r\n");
  EXPECT_EQ(LineOf(StopOf([&] { xlate::BuildTables(path("bad.xlt"), path("good.xlt"), false); })),
            "Net XLATE !!!\r\n");
  // Paired with itself, the full sample gives the identity even in debug mode, as no value is left
  // open to be marked.
  const ConversionTables tables =
      xlate::BuildTables(path("good.xlt"), path("good.xlt"), true).tables;
  for (int value = 0; value < 256; ++value) EXPECT_EQ(tables.forward[value], value);
}

TEST(BuildTables, ASampleNotInItsPlaceIsTakenFromTheInstalledOne) {
  const testing_support::TempDir dir;
  dir.Write("installed.xlt", Sample("ab"));
  dir.Write("here.xlt", Sample("xy"));
  const auto at = [&](const char* name, const char* installed) {
    // An empty name is passed on as an empty path instead of being joined to the folder.
    return xlate::SampleLocation{dir.PathOf(name), *installed ? dir.PathOf(installed) : ""};
  };
  // The sample where it is looked for first wins; only a missing one is taken from elsewhere.
  const xlate::TablesFromFiles built =
      xlate::BuildTables(at("here.xlt", "installed.xlt"), at("none.xlt", "installed.xlt"), false);
  // Sample 1 is here.xlt with x and y, and sample 2 is the installed one with a and b. Had the
  // installed sample been used for both, x would map to itself.
  EXPECT_EQ(built.tables.forward['x'], 'a');
  EXPECT_EQ(built.tables.forward['y'], 'b');
  EXPECT_EQ(built.samplePath1, dir.PathOf("here.xlt"));
  EXPECT_EQ(built.samplePath2, dir.PathOf("installed.xlt")) << "where the sample was found";
  // Sample 2 is in neither place, so the second lookup fails as well and the stop is raised.
  const common::Stop stop =
      StopOf([&] { xlate::BuildTables(at("here.xlt", ""), at("none.xlt", "gone.xlt"), false); });
  EXPECT_EQ(LineOf(stop), "Runtime error 002 at 2003:0010.\r\n");
  EXPECT_EQ(stop.explanation, dir.PathOf("none.xlt") + ": No such file or directory")
      << "the stop names the sample where it was looked for first";
}

}  // namespace
