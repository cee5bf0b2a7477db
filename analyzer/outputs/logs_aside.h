// The words' logs taken on a thread of their own, beside the thread that writes outfile: the log
// of each stretch is handed over in the text's order and taken in that order, so that the stream
// and the table are those of one thread. A few logs pass back and forth, emptied, with their
// memory kept. Where the thread cannot start, each log is taken as it is handed over.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "analyzer/outputs/word_log.h"

namespace analyzer {

class LogsAside {
 public:
  // take(log): what is done with each log, in order.
  explicit LogsAside(std::function<void(const WordLog&)> take);
  // Gives up the logs not taken yet: the run has ended otherwise.
  ~LogsAside();
  LogsAside(const LogsAside&) = delete;
  LogsAside& operator=(const LogsAside&) = delete;

  // Takes the log after those handed before, leaving `log` empty; throws what ended the taking
  // of an earlier log, if anything did.
  void Hand(WordLog& log);
  // Waits until every log handed over is taken; throws what ended the taking.
  void Finish();

 private:
  void Work();
  void ThrowIfFailed();

  // Logs that may wait at once: enough to keep the thread busy, few enough to keep the memory.
  static constexpr size_t kLogs = 4;

  const std::function<void(const WordLog&)> take_;
  std::mutex mutex_;
  std::condition_variable handed_, taken_;
  std::deque<WordLog> waiting_;  // in the order handed over
  std::vector<WordLog> spare_;   // emptied, their memory kept
  bool taking_ = false;          // a log has left `waiting_` and is not taken yet
  bool quit_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace analyzer
