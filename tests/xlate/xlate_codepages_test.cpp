// The shipped code-page samples: xlate between every ordered pair of the five code
// pages gives byte for byte what the system's iconv gives, and CP866 -> X -> CP866 is lossless;
// the pair samples of two code pages convert every byte as iconv does wherever the target holds
// its character.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/support/posix_only.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

struct CodePage {
  const char* stem;  // of the shipped samples beside the binary: <stem>.xlt, <stem>-<other>.xlt
  const char* iconvName;
};

const CodePage kCodePages[] = {
    {"cp866", "CP866"},         {"cp1251", "CP1251"},      {"koi8r", "KOI8-R"},
    {"iso88595", "ISO-8859-5"}, {"maccyr", "MACCYRILLIC"},
};

// The sample of the characters all five code pages share.
std::string SharedSample(const CodePage& page) {
  return std::string(page.stem) + ".xlt";
}

// The sample, in code page a, of the characters a and b both hold.
std::string PairSample(const CodePage& a, const CodePage& b) {
  return std::string(a.stem) + "-" + b.stem + ".xlt";
}

// Every character the five code pages share, all of ASCII, and line ends of every kind (UTF-8).
std::string SharedText() {
  std::string text =
      "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ\r\nабвгдеёжзийклмнопрстуфхцчшщъыьэюя\r\n"
      "\u00a0\r\nСъешь же ещё этих мягких французских булок, да выпей чаю.\nЁлка\rёж\n\r";
  for (int value = 0; value < 128; ++value) text += static_cast<char>(value);
  return text + "\r\n";
}

ProgramResult RunIconv(const std::string& text, const char* from, const char* to) {
  ProgramRun run;
  run.arguments = {"-f", from, "-t", to};
  run.input = text;
  return Execute(ICONV_PATH, run);
}

std::string Iconv(const std::string& text, const char* from, const char* to) {
  const ProgramResult result = RunIconv(text, from, to);
  EXPECT_EQ(result.status, 0) << from << " -> " << to << ": " << result.errors;
  return result.output;
}

class CodePagePair : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  std::string Xlate(const std::string& bytes, const CodePage& from, const CodePage& to) {
    return XlateWith(bytes, SharedSample(from), SharedSample(to));
  }
  // Converts with shipped samples, looked up beside the program (no "c" key).
  std::string XlateWith(const std::string& bytes, const std::string& sample1,
                        const std::string& sample2) {
    dir.Write("in.txt", bytes);
    ProgramRun run;
    run.arguments = {"-n", sample1, sample2, "in.txt", "out.txt"};
    run.directory = dir.Path();
    const ProgramResult result = Execute(XLATE_PATH, run);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    return dir.Read("out.txt");
  }
  TempDir dir;
};

TEST_P(CodePagePair, MatchesIconvAndComesBackToCp866) {
  SKIP_WITHOUT_POSIX("compared with the host's iconv, which Wine starts without a dependable pipe");
  const CodePage& from = kCodePages[std::get<0>(GetParam())];
  const CodePage& to = kCodePages[std::get<1>(GetParam())];
  const std::string text = SharedText();
  const std::string source = Iconv(text, "UTF-8", from.iconvName);
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(Xlate(source, from, to), Iconv(text, "UTF-8", to.iconvName));

  if (std::get<0>(GetParam()) == 0) {
    EXPECT_EQ(Xlate(Xlate(source, from, to), to, from), source)
        << "CP866 -> " << to.iconvName << " -> CP866";
  }
}

// The pair samples of the two code pages: every byte value, alone through iconv, gives its
// character in the target code page where the target holds it; iconv refuses the others (and
// the bytes that stand for no character in the source), and they stay as they are.
class PairSamples : public CodePagePair {};

TEST_P(PairSamples, ConvertEveryByteAsIconvDoes) {
  SKIP_WITHOUT_POSIX("compared with the host's iconv, which Wine starts without a dependable pipe");
  const CodePage& from = kCodePages[std::get<0>(GetParam())];
  const CodePage& to = kCodePages[std::get<1>(GetParam())];
  std::string allBytes;
  std::string expected;
  for (int value = 0; value < 256; ++value) {
    const std::string byte(1, static_cast<char>(value));
    allBytes += byte;
    const ProgramResult converted = RunIconv(byte, from.iconvName, to.iconvName);
    expected += converted.status == 0 ? converted.output : byte;
  }
  ASSERT_EQ(expected.size(), 256u);
  EXPECT_EQ(XlateWith(allBytes, PairSample(from, to), PairSample(to, from)), expected);
}

std::vector<std::tuple<int, int>> OrderedPairs() {
  std::vector<std::tuple<int, int>> pairs;
  for (int from = 0; from < 5; ++from) {
    for (int to = 0; to < 5; ++to) {
      if (from != to) pairs.emplace_back(from, to);
    }
  }
  return pairs;
}

// "<from><suffix>_to_<to><suffix>"
std::string PairName(const std::tuple<int, int>& pair, const std::string& suffix) {
  return kCodePages[std::get<0>(pair)].stem + suffix + "_to_" + kCodePages[std::get<1>(pair)].stem +
         suffix;
}

INSTANTIATE_TEST_SUITE_P(FiveCodePages, CodePagePair, ::testing::ValuesIn(OrderedPairs()),
                         [](const auto& test) { return PairName(test.param, "_xlt"); });
INSTANTIATE_TEST_SUITE_P(TwentyPairs, PairSamples, ::testing::ValuesIn(OrderedPairs()),
                         [](const auto& test) { return PairName(test.param, ""); });

}  // namespace
