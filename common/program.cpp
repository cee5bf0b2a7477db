/*
 * Runs a program's work under one guard and reduces whatever ended it to a single stop: one thrown
 * by the work, a failed allocation, a failure kept from closing files, or one of the console
 * itself. An earlier fatal stop outranks later ones, while an orderly stop or a good end gives way
 * to them. The explanation and the status wait until the console is closed, when the stop is
 * settled.
 */
#include "common/program.h"

#include <new>
#include <string>

#include "common/system_calls.h"
#include "common/text_output.h"

namespace common {

namespace {

void EndAtOnce(int status) {
  sys::ExitNow(status);
}

void Explain(std::string_view name, const Stop& stop) {
  if (!stop.explanation.empty()) TellStandardError(name, stop.explanation);
}

}  // namespace

void TellStandardError(std::string_view program, std::string_view line) {
  std::string text(program);
  text.append(": ").append(line).append("\n");
  [[maybe_unused]] const sys::Count ignored =
      sys::Write(sys::kErrorDescriptor, text.data(), text.size());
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
    // An orderly stop of status 1 whose line cannot be written ends with the console failure's
    // status instead.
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
  sys::SetEndingAction(EndAtOnce);
  sys::LetWritesPastTheSizeLimitFail();
}

}  // namespace common
