// The shipped code-page samples (issue 6): xlate between every ordered pair of the five code
// pages gives byte for byte what the system's iconv gives, and CP866 -> X -> CP866 is lossless.
#include <gtest/gtest.h>

#include <tuple>

#include "run_program.h"

namespace {

using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

struct CodePage {
  const char* sample;  // the shipped sample file beside the binary
  const char* iconvName;
};

const CodePage kCodePages[] = {
    {"cp866.xlt", "CP866"},         {"cp1251.xlt", "CP1251"},      {"koi8r.xlt", "KOI8-R"},
    {"iso88595.xlt", "ISO-8859-5"}, {"maccyr.xlt", "MACCYRILLIC"},
};

// Every character the five code pages share, all of ASCII, and line ends of every kind (UTF-8).
std::string SharedText() {
  std::string text =
      "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ\r\nабвгдеёжзийклмнопрстуфхцчшщъыьэюя\r\n"
      "\u00a0\r\nСъешь же ещё этих мягких французских булок, да выпей чаю.\nЁлка\rёж\n\r";
  for (int value = 0; value < 128; ++value) text += static_cast<char>(value);
  return text + "\r\n";
}

std::string Iconv(const std::string& text, const char* from, const char* to) {
  ProgramRun run;
  run.arguments = {"-f", from, "-t", to};
  run.input = text;
  const ProgramResult result = Execute(ICONV_PATH, run);
  EXPECT_EQ(result.status, 0) << from << " -> " << to << ": " << result.errors;
  return result.output;
}

class CodePagePair : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  // Converts with the shipped samples, looked up beside the program (no "c" key).
  std::string Xlate(const std::string& bytes, const CodePage& from, const CodePage& to) {
    dir.Write("in.txt", bytes);
    ProgramRun run;
    run.arguments = {"-n", from.sample, to.sample, "in.txt", "out.txt"};
    run.directory = dir.Path();
    const ProgramResult result = Execute(XLATE_PATH, run);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    return dir.Read("out.txt");
  }
  TempDir dir;
};

TEST_P(CodePagePair, MatchesIconvAndComesBackToCp866) {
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

std::vector<std::tuple<int, int>> OrderedPairs() {
  std::vector<std::tuple<int, int>> pairs;
  for (int from = 0; from < 5; ++from) {
    for (int to = 0; to < 5; ++to) {
      if (from != to) pairs.emplace_back(from, to);
    }
  }
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(FiveCodePages, CodePagePair, ::testing::ValuesIn(OrderedPairs()),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           std::string name =
                               std::string(kCodePages[std::get<0>(info.param)].sample) + "_to_" +
                               kCodePages[std::get<1>(info.param)].sample;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

}  // namespace
