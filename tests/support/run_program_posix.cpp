// Running a program and making temporary folders on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Fills a pipe, made as small as the system allows, until it takes no more; gives the bytes.
size_t FillPipe(int writeEnd) {
  ::fcntl(writeEnd, F_SETPIPE_SZ, 1);
  // These flags belong to the open pipe end itself, which the child's standard error will share
  // after dup2, so they are kept to be put back.
  const int flags = ::fcntl(writeEnd, F_GETFL);
  Check(::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK) == 0, "fcntl");
  const std::string filler(4096, '#');
  size_t filled = 0;
  // Non-blocking, the write that finds no room fails with EAGAIN instead of waiting for a reader
  // that does not exist yet. With a pipe of 4096 bytes the first write fits, the second fails, and
  // the result is 4096.
  for (ssize_t put; (put = ::write(writeEnd, filler.data(), filler.size())) > 0;) filled += put;
  Check(errno == EAGAIN && filled > 0, "filling a pipe");
  // The program's end of it blocks again.
  Check(::fcntl(writeEnd, F_SETFL, flags) == 0, "fcntl");
  return filled;
}

// Enters a folder; one deeper than the system's limit for a path a folder at a time.
bool EnterFolder(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  // An absolute path is walked from the root, a relative one from the current folder.
  if (path.front() == '/' && ::chdir("/") != 0) return false;
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, '/');) {
    // "/a//b" splits into "", "a", "", "b"; the empty pieces are skipped because chdir("") fails.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) return false;
  }
  return true;
}

}  // namespace

ProgramResult Execute(const std::string& program, const ProgramRun& run) {
  int inPipe[2], outPipe[2], errPipe[2];
  Check(::pipe(inPipe) == 0 && ::pipe(outPipe) == 0 && ::pipe(errPipe) == 0, "pipe");
  // Filled before the fork, so that the program cannot write to standard error before the pipe is
  // full.
  const size_t filler = run.standardErrorFull ? FillPipe(errPipe[1]) : 0;
  const pid_t child = ::fork();
  Check(child >= 0, "fork");
  if (child == 0) {
    if (run.inputPath.empty()) {
      ::dup2(inPipe[0], 0);
    } else {
      const int fd = ::open(run.inputPath.c_str(), O_RDONLY);
      // The child leaves by _exit, since an exception here would unwind into a second copy of the
      // test process. Status 126 means the setup failed, 127 that execv did.
      if (fd < 0) ::_exit(126);
      ::dup2(fd, 0);
    }
    if (run.outputPath.empty()) {
      ::dup2(outPipe[1], 1);
    } else {
      const int fd = ::open(run.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) ::_exit(126);
      ::dup2(fd, 1);
    }
    ::dup2(errPipe[1], 2);
    // The copies on 0, 1 and 2 remain. If the child kept inPipe[1], its standard input would never
    // end.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
      ::close(fd);
    // Entered after the redirections are opened, so relative inputPath and outputPath count from
    // the test's folder, but a relative program path from run.directory.
    if (!run.directory.empty() && !EnterFolder(run.directory)) ::_exit(126);
    for (const auto& [name, value] : run.environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (run.addressSpaceLimit != 0) {
      const rlimit limit{run.addressSpaceLimit, run.addressSpaceLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    if (run.fileSizeLimit != 0) {
      const rlimit limit{run.fileSizeLimit, run.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (run.openFilesLimit != 0) {
      rlimit limit;
      ::getrlimit(RLIMIT_NOFILE, &limit);
      // Only the soft limit changes, so the program can raise it again up to the hard one; the two
      // limits above set both.
      limit.rlim_cur = run.openFilesLimit;
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : run.arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  // Standard input is small in every test; a reader that does not take it all must not block us.
  ::signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  while (written < run.input.size()) {
    const ssize_t put = ::write(inPipe[1], run.input.data() + written, run.input.size() - written);
    // With SIGPIPE ignored, writing to a program that has closed its input fails here and the rest
    // is dropped. The ignoring outlasts this call and would pass through execv, hence the child's
    // reset to SIG_DFL.
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  ::close(inPipe[1]);
  if (run.whileRunning) run.whileRunning(child);

  ProgramResult result;
  // Both pipes are polled together, so that the program cannot get stuck on a full one while the
  // other is waited on.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) <= 0) continue;
    for (pollfd& entry : fds) {
      // A hang-up without data also goes on to read, which then gives 0 and closes the entry.
      if (entry.fd < 0 || entry.revents == 0) continue;
      char chunk[65536];
      const ssize_t got = ::read(entry.fd, chunk, sizeof chunk);
      if (got <= 0) {
        ::close(entry.fd);
        // poll passes over negative descriptors.
        entry.fd = -1;
        --open;
      } else {
        (&entry == &fds[0] ? result.output : result.errors).append(chunk, static_cast<size_t>(got));
      }
    }
  }
  // A pipe keeps its order, so the filler is exactly the first bytes caught.
  result.errors.erase(0, filler);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

int OpenWhenTheProgramReads(const std::string& fifo, int pid) {
  for (;;) {
    // Without a reader, a non-blocking open for writing fails with ENXIO, where a blocking one
    // would hang if the program had died. The descriptor returned stays non-blocking.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO) return fd;
    siginfo_t info{};
    // WNOWAIT leaves the ended child for the waitpid in Execute. With WNOHANG the call also
    // succeeds while the child runs; si_pid is then 0.
    if (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cptools-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

}  // namespace testing_support
