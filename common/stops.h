// The ways a program ends before its work is done. Units throw a Stop; RunProgram alone turns
// it into the console message, the closing of the outputs and the exit status, so every unit
// can be called inside a test or a fuzzer without the process ending.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

inline constexpr int kSuccessStatus = 0;
// Every stop a program makes on its own reports failure.
inline constexpr int kFailureStatus = 1;
// Ctrl-C's status, as at a DOS prompt; the other requests to end at once are told by the
// system-call seam.
inline constexpr int kInterruptStatus = 255;
// The fatal stop's number for data that the memory the program may use cannot hold.
inline constexpr int kOutOfMemory = 203;

// The fixed code location printed by the fatal stop of one call site.
struct CodeSite {
  uint16_t segment;
  uint16_t offset;
};

struct Stop {
  enum class Kind { kOrderly, kFatal };
  Kind kind;
  int status;
  std::string message;  // the orderly stop's console line, without its line end
  CodeSite site;        // where a fatal stop happened
  // What the stop tells on standard error after the program's name: for a fatal stop the file
  // and the system's own words for what went wrong, for an orderly one what is wrong in plain
  // words and what to do. Empty: nothing is told.
  std::string explanation;
  // The system's error number behind a fatal stop of a file operation; 0 for every other stop.
  int systemError = 0;

  bool IsFatal() const { return kind == Kind::kFatal; }
};

// A failed file operation: "Runtime error NNN at SSSS:OOOO.", status NNN.
[[noreturn]] void FatalStop(int errorNumber, CodeSite site, std::string explanation = {},
                            int systemError = 0);
// A stop the program makes on its own, with its message line and what it tells on standard error.
[[noreturn]] void OrderlyStop(std::string_view message, std::string explanation = {},
                              int status = kFailureStatus);

// A failure met while closing files during a stop, kept for RunProgram: only the first is kept.
void NoteLateFailure(const Stop& failure);
// Hands the kept failure over, if there is one, and forgets it.
bool TakeLateFailure(Stop& failure);

// The console line of a stop, without its line end: the orderly stop's message, or
// "Runtime error NNN at SSSS:OOOO." for a fatal one.
std::string ConsoleLine(const Stop& stop);

}  // namespace common
