/*
 * Throws the two kinds of stop, builds the console line of either, and keeps one late failure for
 * the whole process, in a flag and a slot, until it is taken.
 */
#include "common/stops.h"

#include <cstdio>
#include <utility>

namespace common {

void FatalStop(int errorNumber, CodeSite site, std::string explanation, int systemError) {
  throw Stop{Stop::Kind::kFatal, errorNumber, {}, site, std::move(explanation), systemError};
}

void OrderlyStop(std::string_view message, std::string explanation, int status) {
  throw Stop{Stop::Kind::kOrderly, status, std::string(message), {}, std::move(explanation)};
}

namespace {
bool lateFailureKept = false;
Stop lateFailure;
}  // namespace

void NoteLateFailure(const Stop& failure) {
  if (lateFailureKept) return;
  lateFailureKept = true;
  lateFailure = failure;
}

bool TakeLateFailure(Stop& failure) {
  if (!lateFailureKept) return false;
  lateFailureKept = false;
  failure = lateFailure;
  return true;
}

std::string ConsoleLine(const Stop& stop) {
  if (!stop.IsFatal()) return stop.message;
  char text[48];
  // Status 5 at 0:0x80 gives "Runtime error 005 at 0000:0080."; even the longest number makes only
  // 39 characters.
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", stop.status,
                stop.site.segment, stop.site.offset);
  return text;
}

}  // namespace common
