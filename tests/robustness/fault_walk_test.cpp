// The fault walk: whole runs of both programs in which the n-th call of one kind (open, read,
// write, close, stat, chmod, sync, rename, thread, map) fails, once or from then on, through the
// system-call seam's test hook (CPTOOLS_FAULT), for n = 1, 2, ... until a run no longer reaches the
// n-th call. Every run must end in the fatal stop of an operation that kind of call is part of,
// with the number the failure maps to there and one line on standard error that explains it
// (beside the remarks on its inputs it made before), or finish as a run without a fault does; none
// may crash, change an input file or leave a file behind, and a file converted in place ends
// untouched or wholly converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "tests/support/cp866.h"
#include "tests/support/posix_only.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::Cp866;
using testing_support::Execute;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

using Files = std::map<std::string, std::string>;

struct Scenario {
  const char* program;
  std::vector<std::string> arguments;
  Files inputs;      // by their names in the folder, which may hold a folder of their own
  Files links = {};  // symbolic links made beside the inputs, with what each holds
  std::string keyboard = {};
  // For a conversion in place: the file converted, and what it holds once converted.
  std::string inPlaceName = {}, inPlaceConverted = {};
  std::vector<std::string> calls;        // the kinds of call the run makes, each walked
  std::vector<std::string> oneJob = {};  // for a run with several searches: the same with one
  // Names that the program itself compares with other files, besides those on its command line.
  std::vector<std::string> comparedNames = {};
  // Lines on standard error about the inputs, which stop nothing: a clean run writes them, a
  // faulted one as far as it gets.
  std::vector<std::string> remarks = {};
  // The run asks the kind of outfile's descriptor (whose number depends on what the program
  // inherits), to learn whether it takes bytes at offsets; where the asking fails, it is written
  // in order.
  bool asksOutfileKind = false;
};

// One failure the hook made, as it told it on standard error.
struct Injected {
  std::string call, target;  // target: "fd N" or the path that was opened
};

struct Step {
  ProgramResult result;
  std::vector<Injected> injected;
  std::vector<std::string> remarks;
  std::vector<std::string> strayErrors;  // anything else on standard error
  Files files;                           // the folder after the run, the run log aside
};

const char* const kRunLog = "log.txt";

Step RunStep(const Scenario& scenario, const std::string& fault) {
  const TempDir dir;
  for (const auto& [name, bytes] : scenario.inputs) {
    std::filesystem::create_directories(std::filesystem::path(dir.PathOf(name)).parent_path());
    dir.Write(name, bytes);
  }
  for (const auto& [name, target] : scenario.links) {
    std::filesystem::create_symlink(target, dir.PathOf(name));
  }
  ProgramRun run;
  run.arguments = scenario.arguments;
  run.directory = dir.Path();
  run.input = scenario.keyboard;
  run.environment = {{"XLATE_RUN_LOG", dir.PathOf(kRunLog)}};
  if (!fault.empty()) run.environment.emplace_back("CPTOOLS_FAULT", fault);
  Step step;
  step.result = Execute(scenario.program, run);

  std::istringstream errors(step.result.errors);
  for (std::string line; std::getline(errors, line);) {
    std::istringstream words(line);
    std::string tag, call, count;
    if (words >> tag >> call >> count && tag == "fault:") {
      std::string target;
      std::getline(words >> std::ws, target);
      step.injected.push_back({call, target});
    } else if (std::find(scenario.remarks.begin(), scenario.remarks.end(), line) !=
               scenario.remarks.end()) {
      step.remarks.push_back(line);
    } else {
      step.strayErrors.push_back(line);
    }
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    if (entry.is_directory()) continue;
    const std::string name = std::filesystem::relative(entry.path(), dir.Path()).generic_string();
    if (name != kRunLog) step.files[name] = dir.Read(name);
  }
  return step;
}

// The file layer's operations, as the offsets of the code locations of their fatal stops.
enum Operation : unsigned {
  kOpen = 0x10,
  kCreate = 0x20,
  kRead = 0x30,
  kWrite = 0x40,
  kClose = 0x50,
  kReplace = 0x60,
  kSync = 0x70,
};

// The operations a failed call of each kind can stop a run in.
const std::map<std::string, std::set<unsigned>> kOperationsOf = {
    {"open", {kOpen, kCreate}},  // inputs; outputs, and the probe and temporary file in place
    {"read", {kRead}},
    {"write", {kWrite}},
    {"close", {kClose}},
    {"stat", {kOpen, kCreate, kRead}},  // an input's; the file replaced; the run log's end
    {"chmod", {kCreate}},
    {"sync", {kSync}},
    {"rename", {kReplace}},
    {"thread", {}},  // none: the searches go on without it
    {"map", {kRead}},
};

// The DOS number of an operation failed with one of the errors the walk uses, by the platform
// mapping: a replacement fails like a create, a sync like a close.
int MappedNumber(unsigned operation, int error) {
  switch (operation) {
    case kOpen:
    case kCreate:
    case kReplace:
      return 5;
    case kRead:
      return 161;
    default:
      return error == ENOSPC ? 101 : 160;
  }
}

// The operation of the fatal stop that the console ends with, "Runtime error NNN at SSSS:OOOO."
// with the status as NNN; none when it ends otherwise.
std::optional<unsigned> StoppedOperation(const std::string& console, int status) {
  constexpr size_t kLength = sizeof "Runtime error NNN at SSSS:OOOO.\r\n" - 1;
  if (console.size() < kLength) return std::nullopt;
  const std::string line = console.substr(console.size() - kLength);
  unsigned segment = 0, offset = 0;
  if (std::sscanf(line.c_str(), "Runtime error %*d at %4X:%4X", &segment, &offset) != 2)
    return std::nullopt;
  char expected[kLength + 1];
  std::snprintf(expected, sizeof expected, "Runtime error %03d at %04X:%04X.\r\n", status, segment,
                offset);
  if (line != expected) return std::nullopt;
  return offset;
}

bool Hit(const std::vector<Injected>& injected, std::string_view target) {
  return std::any_of(injected.begin(), injected.end(),
                     [&](const Injected& failure) { return failure.target == target; });
}

bool HitTheConsole(const std::vector<Injected>& injected) {
  return Hit(injected, "fd 1");
}

// A lasting failure of writes takes the explanation's own write too.
bool HitStandardError(const std::vector<Injected>& injected) {
  return Hit(injected, "fd 2");
}

bool IsRunLog(const std::string& path) {
  return path.ends_with(std::string("/") + kRunLog);
}

// The folder a name puts its file in.
std::string FolderOf(const std::string& name) {
  const std::string folder = std::filesystem::path(name).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Whether a path is a name from the command line, one the program compares on its own, or the
// folder of such a name.
bool IsComparedName(const Scenario& scenario, const std::string& path) {
  for (const std::vector<std::string>* names : {&scenario.arguments, &scenario.comparedNames}) {
    for (const std::string& name : *names) {
      if (path == name || path == FolderOf(name)) return true;
    }
  }
  return false;
}

// Failures that may pass without a word: the run log's open; the closing of standard input as
// the program ends, which no data depends on; a stat of a name from the command line or one the
// program compares on its own, or of the folder of a name not made yet, after which SameFile
// compares the names; a stat of a standard stream that the command line names "-", which is then
// compared as no file; a stat of the run log, whose read-only test then leaves the decision to the
// open; a write of a remark to standard error, which is only lost; the start of a thread, whose
// searches the others do; and the asking of outfile's kind, after which it is written in order.
bool OnlyHarmlessFailures(const Scenario& scenario, const std::vector<Injected>& injected) {
  for (const Injected& failure : injected) {
    const bool runLogOpen = failure.call == "open" && IsRunLog(failure.target);
    const bool keyboardClose = failure.call == "close" && failure.target == "fd 0";
    const bool namesCompared = failure.call == "stat" && IsComparedName(scenario, failure.target);
    const bool streamCompared = failure.call == "stat" &&
                                std::ranges::count(scenario.arguments, "-") != 0 &&
                                (failure.target == "fd 0" || failure.target == "fd 1");
    const bool runLogTest = failure.call == "stat" && IsRunLog(failure.target);
    const bool remarkLost = failure.call == "write" && failure.target == "fd 2";
    const bool threadStart = failure.call == "thread";
    const bool kindAsked = scenario.asksOutfileKind && failure.call == "stat" &&
                           failure.target.starts_with("fd ") && failure.target != "fd 0" &&
                           failure.target != "fd 1" && failure.target != "fd 2";
    if (!runLogOpen && !keyboardClose && !namesCompared && !streamCompared && !runLogTest &&
        !remarkLost && !threadStart && !kindAsked) {
      return false;
    }
  }
  return true;
}

void CheckFaultedStep(const Scenario& scenario, const Step& step, const Step& clean,
                      const std::string& call, int error) {
  const ProgramResult& result = step.result;
  EXPECT_EQ(result.signal, 0) << "crashed";
  if (result.status == 0) {
    EXPECT_TRUE(step.strayErrors.empty()) << step.strayErrors.front();
    EXPECT_TRUE(OnlyHarmlessFailures(scenario, step.injected)) << "a failure reported as success";
    if (!HitStandardError(step.injected)) {
      EXPECT_EQ(step.remarks, clean.remarks);
    }
    EXPECT_EQ(result.output, clean.result.output);
    EXPECT_EQ(step.files, clean.files);
    return;
  }
  // Standard error explains the stop: the program, the file, the system's text for the error.
  const std::string program = std::filesystem::path(scenario.program).stem().string();
  const std::string because = ": " + std::error_code(error, std::generic_category()).message();
  if (HitStandardError(step.injected)) {
    EXPECT_TRUE(step.strayErrors.empty()) << result.errors;
    return;
  }
  ASSERT_EQ(step.strayErrors.size(), 1u) << result.errors;
  const std::string& explanation = step.strayErrors.front();
  EXPECT_TRUE(explanation.starts_with(program + ": ") && explanation.ends_with(because) &&
              explanation.size() > program.size() + 2 + because.size())
      << explanation;
  if (HitTheConsole(step.injected)) {
    // The message cannot get out; only writes and closes reach the console.
    EXPECT_TRUE(call == "write" || call == "close") << call;
    EXPECT_EQ(result.status, MappedNumber(kWrite, error));
  } else {
    const std::optional<unsigned> operation = StoppedOperation(result.output, result.status);
    if (!operation) {
      ADD_FAILURE() << "no fatal stop with the status: " << result.status << " " << result.output;
    } else {
      EXPECT_TRUE(kOperationsOf.at(call).contains(*operation))
          << "stopped in operation " << std::hex << *operation << ", which makes no " << call;
      EXPECT_EQ(result.status, MappedNumber(*operation, error));
    }
  }
  for (const auto& [name, bytes] : step.files) {
    EXPECT_TRUE(clean.files.contains(name)) << name << " left behind";
    if (name == scenario.inPlaceName) {
      EXPECT_TRUE(bytes == scenario.inputs.at(name) || bytes == scenario.inPlaceConverted)
          << "half converted";
    } else if (scenario.inputs.contains(name)) {
      EXPECT_EQ(bytes, scenario.inputs.at(name)) << name << " changed";
    }
  }
}

// A step of a run with several searches at once ends as the same step with one does, whatever
// the reading ahead made fail on the way.
void CheckSameAsOneJob(const Scenario& scenario, const Step& step, const std::string& fault) {
  if (scenario.oneJob.empty()) return;
  Scenario alone = scenario;
  alone.arguments = scenario.oneJob;
  const Step one = RunStep(alone, fault);
  EXPECT_EQ(step.result.status, one.result.status);
  EXPECT_EQ(step.result.output, one.result.output);
  EXPECT_EQ(step.strayErrors, one.strayErrors);
  EXPECT_EQ(step.files, one.files);
}

// Writes that take only part of their bytes without an error are written on: every run ends as
// a clean one does.
void WalkShortWrites(const Scenario& scenario, const Step& clean) {
  for (const char* mode : {"", "+"}) {
    for (int n = 1;; ++n) {
      const std::string fault = "write:" + std::to_string(n) + mode + ":short";
      SCOPED_TRACE(fault);
      ASSERT_LT(n, 200) << "the walk does not end";
      const Step step = RunStep(scenario, fault);
      if (step.injected.empty()) break;
      EXPECT_EQ(step.result.status, 0) << step.result.output;
      // A line for standard error is written at once: what a short write leaves of it is lost.
      if (!HitStandardError(step.injected)) {
        EXPECT_EQ(step.remarks, clean.remarks);
      }
      EXPECT_EQ(step.result.output, clean.result.output);
      EXPECT_EQ(step.files, clean.files);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

void Walk(const Scenario& scenario) {
  const Step clean = RunStep(scenario, "");
  ASSERT_EQ(clean.result.status, 0) << clean.result.output;
  ASSERT_TRUE(clean.injected.empty() && clean.strayErrors.empty()) << clean.result.errors;
  ASSERT_EQ(clean.remarks, scenario.remarks);
  if (!scenario.inPlaceName.empty()) {
    ASSERT_EQ(clean.files.at(scenario.inPlaceName), scenario.inPlaceConverted);
  }
  WalkShortWrites(scenario, clean);
  for (const std::string& call : scenario.calls) {
    for (const char* mode : {"", "+"}) {
      for (int error : {EIO, ENOSPC, EACCES}) {
        for (int n = 1;; ++n) {
          const std::string fault =
              call + ":" + std::to_string(n) + mode + ":" + std::to_string(error);
          SCOPED_TRACE(fault);
          ASSERT_LT(n, 200) << "the walk does not end";
          const Step step = RunStep(scenario, fault);
          if (step.injected.empty()) {
            EXPECT_GT(n, 1) << "the hook made no failure at all";
            EXPECT_EQ(step.result.status, 0);
            EXPECT_EQ(step.result.output, clean.result.output);
            EXPECT_EQ(step.files, clean.files);
            break;
          }
          CheckFaultedStep(scenario, step, clean, call, error);
          CheckSameAsOneJob(scenario, step, fault);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

const std::vector<std::string> kFileCalls = {"open", "read", "write", "close", "stat"};
// The analyzer's own files, which its same-file test compares with those the command line names.
const std::vector<std::string> kAnalyzerFiles = {"slovarh.txt", "pravila.txt", "protokol.txt"};
const std::vector<std::string> kParallelCalls = {"open",  "read", "write",
                                                 "close", "stat", "thread"};
const std::vector<std::string> kReplacementCalls = {"open", "read",  "write", "close",
                                                    "stat", "chmod", "sync",  "rename"};

TEST(FaultWalk, Analyzer) {
  Walk({.program = ANALYZER_PATH,
        .arguments = {"in.txt", "out.txt", "/otlad"},
        .inputs = {{"slovarh.txt", Cp866("кот s cat\r\nкошка s she-cat\r\n")},
                   {"pravila.txt", Cp866("x......... *а s......... * .\r\n")},
                   {"in.txt", Cp866("Кошка и кот. Кота нет.\r\n")}},
        .calls = kFileCalls,
        .comparedNames = kAnalyzerFiles});
}

// UTF-8 data with byte order marks, the dictionary's text ended by a 0x1A that more follows.
TEST(FaultWalk, AnalyzerInUtf8) {
  Walk({.program = ANALYZER_PATH,
        .arguments = {"--utf8", "in.txt", "out.txt", "/otlad"},
        .inputs = {{"slovarh.txt",
                    "\xef\xbb\xbfкот s cat\r\nкошка s she-cat\r\n\x1aкит s whale\r\n"},
                   {"pravila.txt", "\xef\xbb\xbfx......... *а s......... * .\r\n"},
                   {"in.txt", "Кошка и кот. Кота нет.\r\n"}},
        .calls = kFileCalls,
        .comparedNames = kAnalyzerFiles,
        .remarks = {"analyzer: slovarh.txt: reading stopped after line 2 at an end-of-file byte "
                    "(0x1A), which more than line ends follow; remove the byte to read them"}});
}

// The text from standard input, a pipe, which the searches read as it comes.
TEST(FaultWalk, AnalyzerOnStandardInput) {
  Walk({.program = ANALYZER_PATH,
        .arguments = {"--jobs=2", "-", "out.txt", "/otlad"},
        .inputs = {{"slovarh.txt", Cp866("кот s cat\r\nкошка s she-cat\r\n")},
                   {"pravila.txt", Cp866("x......... *а s......... * .\r\n")}},
        .keyboard = Cp866("Кошка и кот. Кота нет.\r\n"),
        .calls = kParallelCalls,
        .oneJob = {"--jobs=1", "-", "out.txt", "/otlad"},
        .comparedNames = kAnalyzerFiles});
}

// Several searches at once over a text of some stretches; every step must end as with one, also
// when some of their threads, or all, do not start.
Files ParallelInputs() {
  std::string text;
  while (text.size() < 150000) text += Cp866("Кошка и кот. Кота нет, кошки тоже.\r\n");
  return {{"slovarh.txt", Cp866("кот s cat\r\nкошка s she-cat\r\n")},
          {"pravila.txt", Cp866("x......... *а s......... * .\r\n")},
          {"in.txt", text}};
}

// With guesses, whose table is sorted on the job's threads too.
TEST(FaultWalk, AnalyzerInParallel) {
  Walk({.program = ANALYZER_PATH,
        .arguments = {"--jobs=3", "--guess", "in.txt", "out.txt"},
        .inputs = ParallelInputs(),
        .calls = kParallelCalls,
        .oneJob = {"--jobs=1", "--guess", "in.txt", "out.txt"},
        .comparedNames = kAnalyzerFiles});
}

// Three texts into a folder, their stretches shared by three searches: whichever call fails, the
// run ends as the run with one search does, the outfiles of the texts before the failure whole
// and none made after it.
TEST(FaultWalk, AnalyzerOverASeriesOfTexts) {
  Files inputs = ParallelInputs();
  const std::string text = inputs.at("in.txt");
  // Two stretches, one, and a part of one.
  inputs["in.txt"] = text.substr(0, 70000);
  inputs["b.txt"] = text.substr(0, 20000);
  inputs["sub/c.txt"] = text.substr(0, 5000);
  inputs["o/old.txt"] = "old";
  const std::vector<std::string> texts = {"--outdir=o", "in.txt", "b.txt", "sub/c.txt"};
  std::vector<std::string> arguments = {"--jobs=3"}, oneJob = {"--jobs=1"};
  arguments.insert(arguments.end(), texts.begin(), texts.end());
  oneJob.insert(oneJob.end(), texts.begin(), texts.end());
  Walk({.program = ANALYZER_PATH,
        .arguments = arguments,
        .inputs = inputs,
        .calls = kParallelCalls,
        .oneJob = oneJob,
        .comparedNames = {"slovarh.txt", "pravila.txt", "protokol.txt", "o/in.txt", "o/b.txt",
                          "o/c.txt"}});
}

const Files kSmallData = {{"slovarh.txt", Cp866("кот s cat\r\nкошка s she-cat\r\n")},
                          {"pravila.txt", Cp866("x......... *а s......... * .\r\n")}};

// The image of the small data, as the analyzer prepares it.
std::string SmallImage() {
  const TempDir dir;
  for (const auto& [name, bytes] : kSmallData) dir.Write(name, bytes);
  ProgramRun run;
  run.arguments = {"--prepare=ru.img"};
  run.directory = dir.Path();
  EXPECT_EQ(Execute(ANALYZER_PATH, run).status, 0);
  return dir.Read("ru.img");
}

// A run from the image: mapped, checked, and closed once the page is written.
TEST(FaultWalk, AnalyzerFromItsImage) {
  std::vector<std::string> calls = kFileCalls;
  calls.push_back("map");
  std::vector<std::string> compared = kAnalyzerFiles;
  compared.insert(compared.end(), {"ru.img", "page.html"});
  Walk({.program = ANALYZER_PATH,
        .arguments = {"--data=ru.img", "--html=page.html", "in.txt", "out.txt", "/otlad"},
        .inputs = {{"ru.img", SmallImage()}, {"in.txt", Cp866("Кошка и кот. Кота нет.\r\n")}},
        .calls = calls,
        .comparedNames = compared});
}

// The image prepared through a temporary file: where there is none yet, and over an old one,
// which ends as it was or wholly replaced.
TEST(FaultWalk, AnalyzerPreparesItsImage) {
  std::vector<std::string> compared = kAnalyzerFiles;
  compared.push_back("ru.img");
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old image" : "a new image");
    Files inputs = kSmallData;
    if (old) inputs["ru.img"] = "an old image";
    Walk({.program = ANALYZER_PATH,
          .arguments = {"--prepare=ru.img"},
          .inputs = inputs,
          .inPlaceName = old ? "ru.img" : "",
          .inPlaceConverted = old ? SmallImage() : "",
          .calls = kReplacementCalls,
          .comparedNames = compared});
  }
}

// The word stream is written on a thread of its own while the main thread writes outfile: the
// hook counts the writes of both, and whichever the n-th is, the run stops as a failed write
// does. Which file that is depends on how the threads meet, so no step is held to one job's.
TEST(FaultWalk, AnalyzerInParallelWithTheWordStream) {
  Walk({.program = ANALYZER_PATH,
        .arguments = {"--jobs=4", "--json=s.json", "in.txt", "out.txt"},
        .inputs = ParallelInputs(),
        .calls = {"write"},
        .comparedNames = kAnalyzerFiles});
}

// A text of more than a mebibyte on a regular outfile, four searches: each search writes its
// stretches' bytes into outfile itself, at their offsets, so that the writes are no longer those of
// one search in order and no step is held to one job's; whichever write fails, the run stops as a
// failed write does.
std::string PlacedText() {
  std::string text = ParallelInputs().at("in.txt");
  while (text.size() < 1200000) text += text.substr(0, 100000);
  return text;
}

TEST(FaultWalk, AnalyzerInParallelWritingOutfileInPlace) {
  Files inputs = ParallelInputs();
  inputs.at("in.txt") = PlacedText();
  Walk({.program = ANALYZER_PATH,
        .arguments = {"--jobs=4", "in.txt", "out.txt"},
        .inputs = inputs,
        .calls = kParallelCalls,
        .comparedNames = kAnalyzerFiles,
        .asksOutfileKind = true});
}

// The same with the word stream, written in order on a thread of its own beside the searches that
// write outfile.
TEST(FaultWalk, AnalyzerInParallelWritingOutfileInPlaceBesideTheWordStream) {
  Files inputs = ParallelInputs();
  inputs.at("in.txt") = PlacedText();
  Walk({.program = ANALYZER_PATH,
        .arguments = {"--jobs=4", "--json=s.json", "in.txt", "out.txt"},
        .inputs = inputs,
        .calls = {"write", "stat"},
        // The stream's name, which the clash test compares with the others.
        .comparedNames = {"slovarh.txt", "pravila.txt", "protokol.txt", "s.json"},
        .asksOutfileKind = true});
}

// Three blocks of conversion (of a quarter mebibyte), the debug display and its wait for Enter,
// and a run log whose end-of-text mark is cut off.
std::string LongText() {
  std::string text;
  while (text.size() < 600000) text += "a-b-c-d\r\n";
  return text;
}

std::string Converted(std::string text) {
  for (char& byte : text) {
    if (byte >= 'a' && byte <= 'c') byte = static_cast<char>(byte - 'a' + 'x');
  }
  return text;
}

const Files kXlateInputs = {{"s1.xlt", "XLATE\r\none\r\n^$^\r\nabc"},
                            {"s2.xlt", "XLATE\r\ntwo\r\n^$^\r\nxyz"},
                            {"in.txt", LongText()},
                            {kRunLog, "old\r\n\x1a"}};

TEST(FaultWalk, Xlate) {
  Walk({.program = XLATE_PATH,
        .arguments = {"-cd", "s1.xlt", "s2.xlt", "in.txt", "out.txt"},
        .inputs = kXlateInputs,
        .keyboard = "\r\n",
        .calls = kFileCalls});
}

TEST(FaultWalk, XlateOnStandardInput) {
  Files inputs = kXlateInputs;
  inputs.erase("in.txt");
  Walk({.program = XLATE_PATH,
        .arguments = {"-c", "s1.xlt", "s2.xlt", "-", "out.txt"},
        .inputs = inputs,
        .keyboard = "a-b-c-d\r\n",
        .calls = kFileCalls});
}

// The output named through a symbolic link into another folder: the link is followed, and the
// temporary file is made, renamed and removed in the folder of the file it points to.
TEST(FaultWalk, XlateInPlace) {
  Files inputs = kXlateInputs;
  inputs["data/in.txt"] = inputs.extract("in.txt").mapped();
  // Through a symbolic link where the system has them, by the file's own name elsewhere.
  const bool linked = testing_support::kPosixSystem;
  Walk(
      {.program = XLATE_PATH,
       .arguments = {"-cn", "s1.xlt", "s2.xlt", "data/in.txt", linked ? "link.txt" : "data/in.txt"},
       .inputs = inputs,
       .links = linked ? Files{{"link.txt", "data/in.txt"}} : Files{},
       .inPlaceName = "data/in.txt",
       .inPlaceConverted = Converted(LongText()),
       .calls = kReplacementCalls});
}

}  // namespace
