#include "common/program.h"

#include <signal.h>

#include <new>
#include <string>

#include "common/system_calls.h"
#include "common/text_output.h"

namespace common {

namespace {

void EndAtOnce(int signal) {
  sys::ExitNow(EndingStatus(signal));
}

void Explain(std::string_view name, const Stop& stop) {
  if (!stop.explanation.empty()) TellStandardError(name, stop.explanation);
}

}  // namespace

void TellStandardError(std::string_view program, std::string_view line) {
  std::string text(program);
  text.append(": ").append(line).append("\n");
  [[maybe_unused]] const ssize_t ignored = sys::Write(2, text.data(), text.size());
}

int RunProgram(std::string_view name, OutFile& console, const std::function<void()>& work) {
  Stop stop{};
  bool stopped = false;
  try {
    work();
  } catch (const Stop& caught) {
    stop = caught;
    stopped = true;
  } catch (const std::bad_alloc&) {
    stop = {Stop::Kind::kFatal, kOutOfMemory, {}, SiteOf(0, FileOp::kHold), "out of memory"};
    stopped = true;
  }
  // A failure that closing the outputs revealed is the fatal stop of work that would otherwise
  // have ended well or with a message of its own.
  if (Stop late; TakeLateFailure(late) && !(stopped && stop.IsFatal())) {
    stop = late;
    stopped = true;
  }

  try {
    if (stopped) PutLine(console, ConsoleLine(stop));
    console.Close();
  } catch (const Stop& consoleFailure) {
    console.Abandon();
    if (!(stopped && stop.IsFatal())) {
      stop = consoleFailure;
      stopped = true;
    }
  }
  if (!stopped) return kSuccessStatus;
  Explain(name, stop);
  return stop.status;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = EndAtOnce;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) sys::SetSignalAction(signal, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sys::SetSignalAction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace common
