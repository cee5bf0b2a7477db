// Running a program and making temporary folders on Windows: CreateProcessW with pipes for the
// standard streams, each read on a thread of its own so that neither fills while the other is
// waited on. The test binaries run under Wine, where the build's POSIX paths ("/work/...") stand
// on drive Z:.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(
                        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      static_cast<int>(wide.size()));
  return wide;
}

// A path of the build ("/work/...") on the drive where Wine keeps the POSIX root.
std::wstring SystemPath(const std::string& path) {
  return Wide(!path.empty() && path.front() == '/' ? "Z:" + path : path);
}

// One word of a command line as the C runtime's parsing gives it back: quoted where it holds a
// blank or a quote (or nothing), with the backslashes before a quote doubled.
void AppendWord(std::wstring& line, const std::wstring& word) {
  if (!line.empty()) line += L' ';
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t character : word) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += character;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// A handle the program inherits, on a file made or opened for it.
HANDLE InheritedFile(const std::string& path, bool writing) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE file =
      CreateFileW(SystemPath(path).c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                  writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "opening a standard stream's file");
  return file;
}

// A pipe whose one end the program inherits.
struct Pipe {
  HANDLE ours = nullptr;
  HANDLE theirs = nullptr;
};

Pipe MakePipe(bool theyRead) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  Check(CreatePipe(&readEnd, &writeEnd, &inherited, 0), "CreatePipe");
  Pipe pipe = theyRead ? Pipe{writeEnd, readEnd} : Pipe{readEnd, writeEnd};
  SetHandleInformation(pipe.ours, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

void ReadAll(HANDLE from, std::string& into) {
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(from, chunk, sizeof chunk, &got, nullptr) && got > 0) into.append(chunk, got);
  CloseHandle(from);
}

// The variables set for one run, given back to what they were afterwards.
class EnvironmentOnTop {
 public:
  explicit EnvironmentOnTop(const std::vector<std::pair<std::string, std::string>>& settings) {
    for (const auto& [name, value] : settings) {
      const std::wstring wideName = Wide(name);
      std::optional<std::wstring> old;
      if (const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0); size > 0) {
        old.emplace(size, L'\0');
        old->resize(GetEnvironmentVariableW(wideName.c_str(), old->data(), size));
      }
      saved_.emplace_back(wideName, std::move(old));
      SetEnvironmentVariableW(wideName.c_str(), Wide(value).c_str());
    }
  }
  ~EnvironmentOnTop() {
    for (auto at = saved_.rbegin(); at != saved_.rend(); ++at) {
      SetEnvironmentVariableW(at->first.c_str(), at->second ? at->second->c_str() : nullptr);
    }
  }
  EnvironmentOnTop(const EnvironmentOnTop&) = delete;
  EnvironmentOnTop& operator=(const EnvironmentOnTop&) = delete;

 private:
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

}  // namespace

ProgramResult Execute(const std::string& program, const ProgramRun& run) {
  Check(run.addressSpaceLimit == 0 && run.fileSizeLimit == 0 && !run.standardErrorFull,
        "limits and a full standard error are for POSIX systems");
  const Pipe input = MakePipe(true), output = MakePipe(false), errors = MakePipe(false);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = run.inputPath.empty() ? input.theirs : InheritedFile(run.inputPath, false);
  startup.hStdOutput = run.outputPath.empty() ? output.theirs : InheritedFile(run.outputPath, true);
  startup.hStdError = errors.theirs;

  const std::wstring path = SystemPath(program);
  std::wstring line;
  AppendWord(line, path);
  for (const std::string& argument : run.arguments) AppendWord(line, Wide(argument));
  const std::wstring folder = SystemPath(run.directory);
  PROCESS_INFORMATION process{};
  {
    const EnvironmentOnTop environment(run.environment);
    // Under Wine on a busy machine a start fails now and then and works when tried again.
    bool started = false;
    for (int tries = 0; !started && tries < 5; ++tries) {
      if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      started = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    }
    Check(started, ("CreateProcessW: error " + std::to_string(GetLastError())).c_str());
  }
  for (const HANDLE theirs : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    CloseHandle(theirs);
  }
  if (!run.outputPath.empty()) CloseHandle(output.theirs);
  if (!run.inputPath.empty()) CloseHandle(input.theirs);

  ProgramResult result;
  std::thread outputReader(ReadAll, output.ours, std::ref(result.output));
  std::thread errorReader(ReadAll, errors.ours, std::ref(result.errors));
  DWORD written = 0;
  // A program that does not read all of its input must not hold the test up.
  if (!run.input.empty()) {
    ::WriteFile(input.ours, run.input.data(), static_cast<DWORD>(run.input.size()), &written,
                nullptr);
  }
  CloseHandle(input.ours);
  if (run.whileRunning) run.whileRunning(static_cast<int>(process.dwProcessId));
  outputReader.join();
  errorReader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  result.status = static_cast<int>(status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

int OpenWhenTheProgramReads(const std::string&, int) {
  throw std::runtime_error("FIFOs are for POSIX systems");
}

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int tries = 0; tries < 100; ++tries) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("cptools-" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(path)) {
      path_ = path.generic_string();
      return;
    }
  }
  Check(false, "making a temporary folder");
}

}  // namespace testing_support
