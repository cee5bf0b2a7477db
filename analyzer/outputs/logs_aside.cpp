/*
 * Swaps filled logs into a bounded queue and reclaims them once taken.
 */
#include "analyzer/outputs/logs_aside.h"

#include <utility>

namespace analyzer {

LogsAside::LogsAside(std::function<void(const WordLog&)> take) {
  const auto work = [take = std::move(take)](WordLog& log) {
    take(log);
    // Cleared here because a later Hand swaps this log out to its caller.
    log.Clear();
  };
  if (!logs_.AddThread(work)) logs_.WorkHere(work);
}

void LogsAside::Hand(WordLog& log) {
  // A full queue must free its oldest place before Next can be filled.
  if (logs_.Full()) logs_.TakeBack();
  std::swap(logs_.Next(), log);
  logs_.Hand();
  TakeBackTaken();
}

void LogsAside::Finish() {
  while (!logs_.Empty()) logs_.TakeBack();
}

void LogsAside::TakeBackTaken() {
  while (logs_.OldestDone()) logs_.TakeBack();
}

}  // namespace analyzer
