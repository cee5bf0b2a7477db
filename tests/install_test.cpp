// The installation: `cmake --install` of this build puts the programs in <prefix>/bin and the
// samples and the starter data in <prefix>/share/<project>/, and the installed programs work
// from there: xlate takes its samples from the share folder, the analyzer runs on the installed
// starter data as the built one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using testing_support::Execute;
using testing_support::FilesIn;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::TempDir;

const std::string kStarterData[] = {"README.md", "pravila.txt", "slovarh.txt", "text.txt"};

class Installation : public ::testing::Test {
 protected:
  // One installation for the tests of a run.
  static void SetUpTestSuite() {
    prefix_ = std::make_unique<TempDir>();
    ProgramRun run;
    run.arguments = {"--install", BUILD_FOLDER, "--prefix", prefix_->Path()};
    const ProgramResult result = Execute(CMAKE_PATH, run);
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
  }
  static void TearDownTestSuite() { prefix_.reset(); }

  static std::string Bin() { return prefix_->PathOf("bin"); }
  static std::string Share() { return prefix_->PathOf("share/" PROJECT_NAME_TEXT); }

  static std::unique_ptr<TempDir> prefix_;
};

std::unique_ptr<TempDir> Installation::prefix_;

TEST_F(Installation, PutsTheProgramsInBinAndTheSamplesAndStarterDataInShare) {
  EXPECT_EQ(FilesIn(Bin()), (std::vector<std::string>{"analyzer", "xlate"}));

  const std::string samples = SOURCE_FOLDER "/xlate/samples";
  std::vector<std::string> expected = FilesIn(samples);
  ASSERT_EQ(expected.size(), 25u);
  expected.insert(expected.end(), std::begin(kStarterData), std::end(kStarterData));
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(FilesIn(Share()), expected);

  for (const std::string& name : expected) {
    const bool isSample = name.ends_with(".xlt");
    const std::string source = (isSample ? samples : SOURCE_FOLDER "/examples") + "/" + name;
    EXPECT_EQ(ReadFile(Share() + "/" + name), ReadFile(source)) << name;
  }
}

// The samples are not beside the installed program (bin holds only the programs), so xlate
// finds them in the share folder.
TEST_F(Installation, XlateTakesItsSamplesFromTheShareFolder) {
  struct Case {
    const char* sample1;
    const char* sample2;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      // "Лето Ёё", a no-break space, CR LF: CP866 -> CP1251.
      {"cp866.xlt", "cp1251.xlt", "\x8b\xa5\xe2\xae \xf0\xf1\xff\r\n",
       "\xcb\xe5\xf2\xee \xa8\xb8\xa0\r\n"},
      // "°", a box corner, "Я" and "№", which KOI8-R lacks: CP866 -> KOI8-R.
      {"cp866-koi8r.xlt", "koi8r-cp866.xlt", "\xf8\xda\x9f \xfc\r\n", "\x9c\x82\xf1 \xfc\r\n"},
  };
  for (const Case& c : cases) {
    TempDir work;
    work.Write("in.txt", c.input);
    ProgramRun run;
    run.arguments = {"-n", c.sample1, c.sample2, "in.txt", "out.txt"};
    run.directory = work.Path();
    const ProgramResult result = Execute(Bin() + "/xlate", run);
    EXPECT_EQ(result.status, 0) << c.sample1 << ": " << result.output << result.errors;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(work.Read("out.txt"), c.output) << c.sample1;
  }
}

// The program's folder is used whole: with a prefix longer than 255 characters xlate once looked
// for its samples under a cut folder and found none.
TEST(LongInstallation, XlateFindsItsSamplesUnderALongPrefix) {
  const TempDir base;
  const std::string prefix = base.Path() + "/" + std::string(100, 'p') + "/" +
                             std::string(100, 'q') + "/" + std::string(100, 'r');
  ProgramRun install;
  install.arguments = {"--install", BUILD_FOLDER, "--prefix", prefix};
  const ProgramResult installed = Execute(CMAKE_PATH, install);
  ASSERT_EQ(installed.status, 0) << installed.output << installed.errors;
  TempDir work;
  work.Write("in.txt", "\x8b\xa5\xe2\xae\r\n");  // "Лето" in CP866
  ProgramRun run;
  run.arguments = {"-n", "cp866.xlt", "cp1251.xlt", "in.txt", "out.txt"};
  run.directory = work.Path();
  const ProgramResult result = Execute(prefix + "/bin/xlate", run);
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(work.Read("out.txt"), "\xcb\xe5\xf2\xee\r\n");
}

// In a folder with copies of the installed dictionary and rules, the installed analyzer does
// exactly what the built one does there.
TEST_F(Installation, AnalyzerRunsOnTheInstalledStarterData) {
  const auto runIn = [&](const TempDir& work, const std::string& analyzer) {
    for (const char* data : {"slovarh.txt", "pravila.txt"}) {
      work.Write(data, ReadFile(Share() + "/" + data));
    }
    ProgramRun run;
    run.arguments = {Share() + "/text.txt", "text.out"};
    run.directory = work.Path();
    return Execute(analyzer, run);
  };
  TempDir installed;
  TempDir built;
  const ProgramResult result = runIn(installed, Bin() + "/analyzer");
  const ProgramResult reference = runIn(built, ANALYZER_PATH);
  ASSERT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(result.errors, "");
  ASSERT_TRUE(installed.Exists("protokol.txt"));
  EXPECT_NE(installed.Read("protokol.txt"), "");
  EXPECT_EQ(result.output, reference.output);
  EXPECT_EQ(installed.Read("text.out"), built.Read("text.out"));
  EXPECT_EQ(installed.Read("protokol.txt"), built.Read("protokol.txt"));
}

}  // namespace
