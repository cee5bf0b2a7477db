#include "analyzer/outputs/logs_aside.h"

#include <utility>

#include "common/system_calls.h"

namespace analyzer {

LogsAside::LogsAside(std::function<void(const WordLog&)> take)
    : take_(std::move(take)), spare_(kLogs) {
  if (!common::sys::StartThread(thread_, [this] { Work(); })) thread_ = std::thread();
}

LogsAside::~LogsAside() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  handed_.notify_one();
  thread_.join();
}

void LogsAside::Hand(WordLog& log) {
  if (!thread_.joinable()) {
    take_(log);
    log.Clear();
    return;
  }
  std::unique_lock lock(mutex_);
  taken_.wait(lock, [&] { return !spare_.empty() || failure_; });
  ThrowIfFailed();
  waiting_.emplace_back();
  std::swap(waiting_.back(), log);
  std::swap(log, spare_.back());
  spare_.pop_back();
  lock.unlock();
  handed_.notify_one();
}

void LogsAside::Finish() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  taken_.wait(lock, [&] { return (waiting_.empty() && !taking_) || failure_; });
  ThrowIfFailed();
}

void LogsAside::ThrowIfFailed() {
  if (failure_) std::rethrow_exception(failure_);
}

void LogsAside::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_.wait(lock, [&] { return quit_ || !waiting_.empty(); });
    if (quit_) return;
    WordLog log;
    std::swap(log, waiting_.front());
    waiting_.pop_front();
    taking_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      take_(log);
    } catch (...) {
      failure = std::current_exception();
    }
    log.Clear();
    lock.lock();
    taking_ = false;
    spare_.push_back(std::move(log));
    failure_ = failure;
    taken_.notify_all();
    if (failure) return;
  }
}

}  // namespace analyzer
