// The installation: `cmake --install` of this build puts the programs and the hunspell importer
// in <prefix>/bin, the samples, the starter data and the importer's Python package in
// <prefix>/share/<project>/, the man pages in <prefix>/share/man/man1 and the licence in
// <prefix>/share/doc/<project>/, and the installed pieces work from there: xlate takes its samples
// from the share folder, the analyzer runs on the installed starter data as the built one does,
// the importer writes what the source tree's writes, and the man pages render. The analyzer
// library's headers, archive, shared object and package files go to <prefix>/include and
// <prefix>/lib, and a program of another project builds against them, with CMake and with
// pkg-config.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::Execute;
using testing_support::FilesIn;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::TempDir;

const std::string kImporter = PROJECT_NAME_TEXT "-import-hunspell";

// The names of a folder's files whose names end in `ending`.
std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& ending) {
  std::vector<std::string> names = FilesIn(folder);
  std::erase_if(names, [&](const std::string& name) { return !name.ends_with(ending); });
  return names;
}

// The option names in a text: its words that begin with "--", each up to its "=" or the
// punctuation behind it.
std::vector<std::string> OptionNamesIn(const std::string& text) {
  const auto isNameCharacter = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  };
  std::vector<std::string> names;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (!word.starts_with("--")) continue;
    names.push_back(
        word.substr(0, std::find_if_not(word.begin(), word.end(), isNameCharacter) - word.begin()));
  }
  return names;
}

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
  static std::string ManPages() { return prefix_->PathOf("share/man/man1"); }
  static std::string Doc() { return prefix_->PathOf("share/doc/" PROJECT_NAME_TEXT); }

  static std::unique_ptr<TempDir> prefix_;
};

std::unique_ptr<TempDir> Installation::prefix_;

TEST_F(Installation, PutsEveryPieceInItsFolder) {
  // The source files each installed folder holds copies of.
  struct Copies {
    std::string installed;
    std::string source;
    std::vector<std::string> names;
  };
  const std::vector<std::string> samples = FilesIn(SOURCE_FOLDER "/xlate/samples");
  ASSERT_EQ(samples.size(), 25u);
  const Copies copies[] = {
      {Share(), SOURCE_FOLDER "/xlate/samples", samples},
      {Share(), SOURCE_FOLDER "/examples", {"README.md", "pravila.txt", "slovarh.txt", "text.txt"}},
      {Share() + "/utf8",
       SOURCE_FOLDER "/examples/utf8",
       {"pravila.txt", "slovarh.txt", "text.txt"}},
      {Share() + "/python/cptools", SOURCE_FOLDER "/scripts/cptools",
       FilesEndingIn(SOURCE_FOLDER "/scripts/cptools", ".py")},
      {Share() + "/python/supplement",
       SOURCE_FOLDER "/scripts/supplement",
       {"LICENSE", "README.md", "order.txt", "paradigms.txt"}},
      {ManPages(), SOURCE_FOLDER "/man", {"analyzer.1", "xlate.1"}},
      {Doc(), SOURCE_FOLDER, {"LICENSE"}},
  };
  // Nothing else: each folder holds its copies, the programs and the folders below it.
  std::map<std::string, std::vector<std::string>> expected = {
      {Bin(), {"analyzer", kImporter, "xlate"}},
      {Share(), {"python", "utf8"}},
      {Share() + "/python", {"cptools", "supplement"}},
  };
  for (const Copies& folder : copies) {
    for (const std::string& name : folder.names) {
      expected[folder.installed].push_back(name);
      EXPECT_EQ(ReadFile(folder.installed + "/" + name), ReadFile(folder.source + "/" + name))
          << folder.installed << "/" << name;
    }
  }
  for (auto& [folder, names] : expected) {
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FilesIn(folder), names) << folder;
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

// The installed importer and the source tree's script, each started from a folder of its own
// with the same words after OUTDIR "out"; the first result is the installed one's.
struct Imports {
  TempDir installedWork, sourceWork;
  ProgramResult installed, source;
};

std::unique_ptr<Imports> ImportBothWays(const std::string& bin,
                                        const std::vector<std::string>& after) {
  auto imports = std::make_unique<Imports>();
  const auto importWith = [&](const TempDir& work, const std::string& program,
                              std::vector<std::string> arguments) {
    arguments.push_back("out");
    arguments.insert(arguments.end(), after.begin(), after.end());
    ProgramRun run;
    run.arguments = arguments;
    run.directory = work.Path();
    return Execute(program, run);
  };
  imports->installed = importWith(imports->installedWork, bin + "/" + kImporter, {});
  imports->source =
      importWith(imports->sourceWork, PYTHON_PATH,
                 {SOURCE_FOLDER "/scripts/import-hunspell", "--analyzer=" ANALYZER_PATH});
  return imports;
}

void ExpectTheSameFiles(const Imports& imports) {
  for (const char* name : {"out/slovarh.txt", "out/pravila.txt", "out/ru.img"}) {
    ASSERT_TRUE(imports.installedWork.Exists(name)) << name;
    EXPECT_EQ(imports.installedWork.Read(name), imports.sourceWork.Read(name)) << name;
  }
}

// The installed importer, started from a folder of its own, writes the same files, image and
// report as the source tree's script on the test fixture, the installed one preparing the image
// with the analyzer installed beside it; only its name in the report differs.
TEST_F(Installation, ImporterWritesWhatTheSourceTreesImporterWrites) {
  const auto imports = ImportBothWays(Bin(), {SOURCE_FOLDER "/tests/fixtures/hunspell/fixture"});
  const ProgramResult &result = imports->installed, &reference = imports->source;
  ASSERT_EQ(reference.status, 0) << reference.errors;
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  const std::string sourceName = "import-hunspell: ";
  ASSERT_TRUE(reference.output.starts_with(sourceName)) << reference.output;
  EXPECT_EQ(result.output, kImporter + ": " + reference.output.substr(sourceName.size()));
  EXPECT_EQ(reference.errors, "");
  ExpectTheSameFiles(*imports);
}

// The installed importer merges the supplement the installation put beside it into the system's
// ru_RU, as the source tree's importer merges its own.
TEST_F(Installation, ImporterMergesTheInstalledSupplement) {
  if (!std::filesystem::exists("/usr/share/hunspell/ru_RU.dic")) {
    GTEST_SKIP() << "no ru_RU dictionary of hunspell to import";
  }
  const auto imports = ImportBothWays(Bin(), {});
  ASSERT_EQ(imports->source.status, 0) << imports->source.errors;
  ASSERT_EQ(imports->installed.status, 0) << imports->installed.errors;
  ExpectTheSameFiles(*imports);
  EXPECT_NE(imports->installedWork.Read("out/slovarh.txt").find(" sup "), std::string::npos);
}

// The installed importer's help names the guide to its mapping where the installation put it.
TEST_F(Installation, ImporterHelpNamesTheInstalledGuide) {
  ProgramRun run;
  run.arguments = {"--help"};
  const ProgramResult result = Execute(Bin() + "/" + kImporter, run);
  ASSERT_EQ(result.status, 0) << result.errors;
  const std::string label = "The guide of this copy: ";
  const std::size_t at = result.output.find(label);
  ASSERT_NE(at, std::string::npos) << result.output;
  const std::size_t start = at + label.size();
  const std::string guide = result.output.substr(start, result.output.find('\n', start) - start);
  ASSERT_TRUE(std::filesystem::is_regular_file(guide)) << guide;
  EXPECT_EQ(std::filesystem::canonical(guide), std::filesystem::canonical(Share() + "/README.md"));
}

// Each installed man page renders without a warning and names what a user looks for in it: the
// analyzer's page every option its help lists.
TEST_F(Installation, ManPagesRenderAndNameEveryOption) {
  ProgramRun help;
  help.arguments = {"--help"};
  const ProgramResult analyzerHelp = Execute(Bin() + "/analyzer", help);
  ASSERT_EQ(analyzerHelp.status, 0) << analyzerHelp.errors;
  std::vector<std::string> analyzerNames = OptionNamesIn(analyzerHelp.output);
  ASSERT_FALSE(analyzerNames.empty()) << analyzerHelp.output;
  analyzerNames.insert(analyzerNames.end(), {"--help", "--version", "/otlad", "slovarh.txt",
                                             "pravila.txt", "protokol.txt"});
  struct Page {
    const char* name;
    std::vector<std::string> words;
  };
  const Page pages[] = {
      {"analyzer.1", analyzerNames},
      {"xlate.1",
       {"examp1", "examp2", "infile", "outfile", "XLATE_RUN_LOG", "/mnt/e/s/protokol.txt"}},
  };
  for (const Page& page : pages) {
    ProgramRun render;
    // Plain text: no escape sequences or overstrikes for bold and underlined words.
    render.arguments = {"-man", "-Tutf8", "-ww", "-P-cbou", ManPages() + "/" + page.name};
    const ProgramResult result = Execute(GROFF_PATH, render);
    EXPECT_EQ(result.status, 0) << page.name;
    EXPECT_EQ(result.errors, "") << page.name;
    for (const std::string& word : page.words) {
      EXPECT_NE(result.output.find(word), std::string::npos) << page.name << ": " << word;
    }
  }
}

// The consumer's words for a sentence of the installed starter data: an entry reached directly, a
// word that reaches nothing, one through a rule, one through its е-variant.
const char kConsumerOutput[] =
    "0 мама: мама/s/1 1\n"
    "9 мыла:\n"
    "18 белые: белый/p/195 81\n"
    "30 ребенок: ребёнок/s/14 1\n"
    "hits 3\n";

// The consumer run with no library path in the environment: a program linked with the shared
// object finds it through the path that its link wrote into it.
ProgramResult RunConsumer(const std::string& program, const std::string& share) {
  ProgramRun run;
  run.arguments = {share + "/utf8/slovarh.txt", share + "/utf8/pravila.txt",
                   "Мама мыла белые, ребенок"};
  run.environment = {{"LD_LIBRARY_PATH", ""}};
  return Execute(program, run);
}

TEST_F(Installation, AProgramBuildsAgainstTheLibraryWithCMake) {
  const TempDir build;
  for (const std::vector<std::string>& step :
       {std::vector<std::string>{"-S", SOURCE_FOLDER "/tests/fixtures/consumer", "-B", build.Path(),
                                 "-DCMAKE_PREFIX_PATH=" + prefix_->Path(),
                                 "-DCMAKE_CXX_FLAGS=" CXX_FLAGS_TEXT,
                                 "-DCMAKE_EXE_LINKER_FLAGS=" LINKER_FLAGS_TEXT},
        {"--build", build.Path()}}) {
    ProgramRun run;
    run.arguments = step;
    const ProgramResult result = Execute(CMAKE_PATH, run);
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
  }
  for (const char* program : {"words_static", "words_shared"}) {
    // The shared one finds the library through the path CMake gave it, not through the
    // environment.
    const ProgramResult result = RunConsumer(build.PathOf(program), Share());
    EXPECT_EQ(result.status, 0) << program << ": " << result.errors;
    EXPECT_EQ(result.output, kConsumerOutput) << program;
  }
}

TEST_F(Installation, AProgramBuildsAgainstTheLibraryWithPkgConfig) {
  const std::string libraries = prefix_->PathOf("lib");
  ProgramRun flags;
  flags.arguments = {"--cflags", "--libs", "cp_tools_analyzer"};
  flags.environment = {{"PKG_CONFIG_PATH", libraries + "/pkgconfig"}};
  const ProgramResult found = Execute(PKG_CONFIG_PATH, flags);
  ASSERT_EQ(found.status, 0) << found.errors;
  const TempDir build;
  ProgramRun compile;
  compile.arguments = {"-o", build.PathOf("words"),
                       SOURCE_FOLDER "/tests/fixtures/consumer/words.cpp"};
  std::istringstream words(found.output + " " CXX_FLAGS_TEXT " " LINKER_FLAGS_TEXT);
  for (std::string word; words >> word;) compile.arguments.push_back(word);
  const ProgramResult compiled = Execute(CXX_PATH, compile);
  ASSERT_EQ(compiled.status, 0) << compiled.errors;
  // -l takes the shared object where the archive is beside it; the .pc's Libs give the link the
  // path to find it by when the program runs.
  const ProgramResult result = RunConsumer(build.PathOf("words"), Share());
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.output, kConsumerOutput);
}

}  // namespace
