/*
 * Writes filled buffers to a stream on a second thread while the caller fills the next. Buffers go
 * round: Hand queues a full one and takes a spare, Work writes it and gives it back emptied.
 * Finish must come before destruction, since quitting leaves waiting pieces unwritten.
 */
#include "stream_writer.h"

#include <utility>

#include "system_calls.h"

namespace analyzer {

StreamWriter::StreamWriter(common::ByteSink& stream) : stream_(stream), spare_(kPieces) {
  if (!common::sys::StartThread(thread_, [this] { Work(); })) thread_ = std::thread();
}

StreamWriter::~StreamWriter() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  handed_.notify_one();
  thread_.join();
}

void StreamWriter::Hand(TextBuffer& lines) {
  if (!thread_.joinable()) {
    stream_.Write(lines.View());
    lines.Clear();
    return;
  }
  std::unique_lock lock(mutex_);
  // With no spare left the caller blocks here, which bounds the pieces waiting.
  written_.wait(lock, [&] { return !spare_.empty() || failure_; });
  ThrowIfFailed();
  waiting_.push_back(std::move(lines));
  lines = std::move(spare_.back());
  spare_.pop_back();
  lock.unlock();
  handed_.notify_one();
}

void StreamWriter::Finish() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  written_.wait(lock, [&] { return (waiting_.empty() && !writing_) || failure_; });
  ThrowIfFailed();
}

void StreamWriter::ThrowIfFailed() {
  if (failure_) std::rethrow_exception(failure_);
}

void StreamWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_.wait(lock, [&] { return quit_ || !waiting_.empty(); });
    if (quit_) return;
    TextBuffer piece = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    // Unlocked so that Hand can queue during the write; writing_ tells Finish that an empty queue
    // is not yet done.
    lock.unlock();
    std::exception_ptr failure;
    try {
      stream_.Write(piece.View());
    } catch (...) {
      failure = std::current_exception();
    }
    piece.Clear();
    lock.lock();
    writing_ = false;
    spare_.push_back(std::move(piece));
    if (failure) {
      // Stays set after the thread ends, so each later Hand or Finish throws it again.
      failure_ = failure;
      written_.notify_all();
      return;
    }
    written_.notify_all();
  }
}

}  // namespace analyzer
