// The fault walk: whole runs of both programs in which the n-th open, read, write or close fails
// (once, or from then on) through the file layer's test hook (CPTOOLS_FAULT), for n = 1, 2, ...
// until a run no longer reaches the n-th call. Every run must end in the fatal stop with the
// number the failure maps to, or finish as a run without a fault does; none may crash, change
// an input file or leave a file behind.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>

#include "cp866.h"
#include "run_program.h"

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
  Files inputs;
  std::string keyboard;
  // For a conversion in place: the file converted, and what it holds once converted.
  std::string inPlaceName, inPlaceConverted;
};

// One failure the hook made, as it told it on standard error.
struct Injected {
  std::string call, target;  // target: "fd N" or the path that was opened
};

struct Step {
  ProgramResult result;
  std::vector<Injected> injected;
  std::vector<std::string> strayErrors;  // anything else on standard error
  Files files;                           // the folder after the run, the run log aside
};

const char* const kRunLog = "log.txt";

Step RunStep(const Scenario& scenario, const std::string& fault) {
  const TempDir dir;
  for (const auto& [name, bytes] : scenario.inputs) dir.Write(name, bytes);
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
    std::string fault, call, count;
    if (words >> fault >> call >> count && fault == "fault:") {
      std::string target;
      std::getline(words >> std::ws, target);
      step.injected.push_back({call, target});
    } else {
      step.strayErrors.push_back(line);
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (name != kRunLog) step.files[name] = dir.Read(name);
  }
  return step;
}

// The DOS number of a failed call, by the platform mapping.
int ExpectedNumber(const std::string& call, int error) {
  if (call == "open") return 5;
  if (call == "read") return 161;
  return error == ENOSPC ? 101 : 160;
}

// The console's last line is "Runtime error NNN at SSSS:OOOO." with the status as NNN.
bool EndsWithTheFatalStop(const std::string& console, int status) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", status);
  const std::string line = std::string(prefix) + "SSSS:OOOO.\r\n";
  if (console.size() < line.size()) return false;
  const std::string_view tail = std::string_view(console).substr(console.size() - line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const bool hexDigit =
        std::isdigit(static_cast<unsigned char>(tail[i])) || (tail[i] >= 'A' && tail[i] <= 'F');
    if (line[i] == 'S' || line[i] == 'O' ? !hexDigit : tail[i] != line[i]) return false;
  }
  return true;
}

bool HitTheConsole(const std::vector<Injected>& injected) {
  for (const Injected& failure : injected) {
    if (failure.target == "fd 1") return true;
  }
  return false;
}

// Failures that may pass without a word: the run log's open, and the closing of standard input
// as the program ends, which no data depends on.
bool OnlyHarmlessFailures(const std::vector<Injected>& injected) {
  for (const Injected& failure : injected) {
    const bool runLogOpen =
        failure.call == "open" && failure.target.ends_with(std::string("/") + kRunLog);
    const bool keyboardClose = failure.call == "close" && failure.target == "fd 0";
    if (!runLogOpen && !keyboardClose) return false;
  }
  return true;
}

void CheckFaultedStep(const Scenario& scenario, const Step& step, const Step& clean,
                      const std::string& call, int error) {
  const ProgramResult& result = step.result;
  EXPECT_EQ(result.signal, 0) << "crashed";
  EXPECT_TRUE(step.strayErrors.empty()) << step.strayErrors.front();
  if (result.status == 0) {
    EXPECT_TRUE(OnlyHarmlessFailures(step.injected)) << "a failure reported as success";
    EXPECT_EQ(step.files, clean.files);
    return;
  }
  EXPECT_EQ(result.status, ExpectedNumber(call, error));
  if (!HitTheConsole(step.injected)) {
    EXPECT_TRUE(EndsWithTheFatalStop(result.output, result.status)) << result.output;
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

void Walk(const Scenario& scenario) {
  const Step clean = RunStep(scenario, "");
  ASSERT_EQ(clean.result.status, 0) << clean.result.output;
  ASSERT_TRUE(clean.injected.empty() && clean.strayErrors.empty()) << clean.result.errors;
  if (!scenario.inPlaceName.empty()) {
    ASSERT_EQ(clean.files.at(scenario.inPlaceName), scenario.inPlaceConverted);
  }
  for (const char* call : {"open", "read", "write", "close"}) {
    for (const char* mode : {"", "+"}) {
      for (int error : {EIO, ENOSPC, EACCES}) {
        for (int n = 1;; ++n) {
          const std::string fault =
              std::string(call) + ":" + std::to_string(n) + mode + ":" + std::to_string(error);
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
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

TEST(FaultWalk, Analyzer) {
  Walk({ANALYZER_PATH,
        {"in.txt", "out.txt", "/otlad"},
        {{"slovarh.txt", Cp866("кот s cat\r\nкошка s she-cat\r\n")},
         {"pravila.txt", Cp866("x......... *а s......... * .\r\n")},
         {"in.txt", Cp866("Кошка и кот. Кота нет.\r\n")}},
        "",
        "",
        ""});
}

// Three blocks of conversion, the debug display and its wait for Enter, and a run log whose
// end-of-text mark is cut off.
std::string LongText() {
  std::string text;
  while (text.size() < 25000) text += "a-b-c-d\r\n";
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
  Walk(
      {XLATE_PATH, {"-cd", "s1.xlt", "s2.xlt", "in.txt", "out.txt"}, kXlateInputs, "\r\n", "", ""});
}

TEST(FaultWalk, XlateInPlace) {
  Walk({XLATE_PATH,
        {"-cn", "s1.xlt", "s2.xlt", "in.txt", "in.txt"},
        kXlateInputs,
        "",
        "in.txt",
        Converted(LongText())});
}

}  // namespace
