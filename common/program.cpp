#include "program.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "text_output.h"

namespace common {

namespace {

char cleanupPath[4096];
volatile sig_atomic_t cleanupArmed = 0;

void OnInterrupt(int) {
  if (cleanupArmed) ::unlink(cleanupPath);
  ::_exit(kInterruptStatus);
}

}  // namespace

int RunProgram(OutFile& console, const std::function<void()>& work) {
  Stop stop{};
  bool stopped = false;
  try {
    work();
  } catch (const Stop& caught) {
    stop = caught;
    stopped = true;
  }
  // A failure that closing the outputs revealed is the fatal stop of a run that would otherwise
  // have ended well or with a message of its own.
  if (Stop late; TakeLateFailure(late) && !(stopped && stop.IsFatal())) {
    stop = late;
    stopped = true;
  }

  int status = stopped ? stop.status : kSuccessStatus;
  try {
    if (stopped)
      PutLine(console, ConsoleLine(stop));
    console.Close();
  } catch (const Stop& consoleFailure) {
    console.Abandon();
    if (!(stopped && stop.IsFatal())) status = consoleFailure.status;
  }
  return status;
}

void InstallInterruptHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

void SetInterruptCleanup(const std::string& path) {
  cleanupArmed = 0;
  if (path.empty() || path.size() >= sizeof cleanupPath) return;
  std::memcpy(cleanupPath, path.c_str(), path.size() + 1);
  cleanupArmed = 1;
}

}  // namespace common
