// The word stream written on a thread of its own, beside the thread that writes outfile: the lines
// of each stretch are handed over in the text's order and written in that order, through a few
// buffers that pass back and forth, so that the bytes are those written on one thread. Where the
// thread cannot start, each piece is written as it is handed over.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "byte_stream.h"
#include "spelled_text.h"

namespace analyzer {

class StreamWriter {
 public:
  explicit StreamWriter(common::ByteSink& stream);
  // Gives up what is not written yet: the run has ended otherwise.
  ~StreamWriter();
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // Takes the lines to be written after those handed before, leaving `lines` empty; throws what
  // ended the writing of earlier lines, if anything did.
  void Hand(TextBuffer& lines);
  // Waits until every line handed over is in the stream's sink; throws what ended the writing.
  void Finish();

 private:
  void Work();
  void ThrowIfFailed();

  // Pieces that may wait at once: enough to keep the thread busy, few enough to keep the memory.
  static constexpr size_t kPieces = 4;

  common::ByteSink& stream_;
  std::mutex mutex_;
  std::condition_variable handed_, written_;
  std::deque<TextBuffer> waiting_;  // in the order handed over
  std::vector<TextBuffer> spare_;   // emptied, their memory kept
  bool writing_ = false;            // a piece has left `waiting_` and is not written yet
  bool quit_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace analyzer
