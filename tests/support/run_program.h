// Runs a built program as a user would, in a folder of its own, and catches what it prints.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ProgramRun {
  std::vector<std::string> arguments;
  std::string directory;   // the working directory, which may be deeper than the path limit
  std::string input;       // standard input
  std::string inputPath;   // standard input comes from here instead of from input, if set
  std::string outputPath;  // standard output goes here instead of being caught, if set
  std::vector<std::pair<std::string, std::string>> environment;  // set on top of ours
  size_t addressSpaceLimit = 0;  // bytes of address space the program may use; 0: no limit
  size_t fileSizeLimit = 0;      // bytes a file the program writes may grow to; 0: no limit
  size_t openFilesLimit = 0;     // files it may hold open, until it raises it; 0: as ours
  // Standard error is a pipe already full: the program's first write to it waits until
  // whileRunning has returned. What filled it is not in the result.
  bool standardErrorFull = false;
  // Called with the program's process id once it runs and its standard input is given; its
  // output is caught after this returns.
  std::function<void(int pid)> whileRunning;
};

struct ProgramResult {
  int status = -1;  // exit status, or -1 when a signal ended the program
  int signal = 0;
  std::string output;  // standard output
  std::string errors;  // standard error
};

ProgramResult Execute(const std::string& program, const ProgramRun& run);

// Opens the writing end of a FIFO once the program has opened it for reading; -1 when the
// program ended first.
int OpenWhenTheProgramReads(const std::string& fifo, int pid);

// A temporary folder that removes itself.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The names of the entries of a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace testing_support
