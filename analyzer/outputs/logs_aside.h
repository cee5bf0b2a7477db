// The words' logs taken on a thread of their own, beside the thread that writes outfile: the log
// of each stretch is handed over in the text's order and taken in that order, so that the stream
// and the table are those of one thread. A few logs pass back and forth, emptied, with their
// memory kept. Where the thread cannot start, each log is taken as it is handed over.
#pragma once

#include <functional>

#include "analyzer/outputs/word_log.h"
#include "common/work_queue.h"

namespace analyzer {

class LogsAside {
 public:
  // take(log): what is done with each log, in order. Destroyed, it gives up the logs not taken
  // yet: the run has ended otherwise.
  explicit LogsAside(std::function<void(const WordLog&)> take);

  // Takes the log after those handed before, leaving `log` empty; throws what ended the taking
  // of an earlier log, if anything did.
  void Hand(WordLog& log);
  // Waits until every log handed over is taken; throws what ended the taking.
  void Finish();

 private:
  // Gives back the logs taken so far, to be handed again; throws what ended the taking.
  void TakeBackTaken();

  // Logs that may wait at once: enough to keep the thread busy, few enough to keep the memory.
  static constexpr size_t kLogs = 4;

  common::WorkQueue<WordLog> logs_{kLogs};
};

}  // namespace analyzer
