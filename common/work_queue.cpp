/*
 * Each job number passes up to three counters: Hand() raises handed_, a thread in Serve() raises
 * begun_, and TakeBack() raises takenBack_, which the handing thread alone uses, without the lock.
 * mutex_ guards the outcomes, failure_ and quit_, and is released while a job's work runs.
 */
#include "common/work_queue.h"

#include <utility>

#include "common/system_calls.h"

namespace common {

OrderedWork::~OrderedWork() {
  {
    // Set under the lock, so that a thread between testing quit_ and going to sleep cannot miss
    // the wake-up.
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  handed_cv_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool OrderedWork::AddThread(Work work) {
  // The thread's place is made first: once started, a thread must not be lost.
  threads_.emplace_back();
  if (!sys::StartThread(threads_.back(), [this, work = std::move(work)] { Serve(work); })) {
    threads_.pop_back();
    return false;
  }
  return true;
}

void OrderedWork::Hand() {
  std::unique_lock lock(mutex_);
  if (outcomes_.empty()) outcomes_.resize(Capacity());
  const size_t job = handed_++;
  // Clears what the slot's previous job left: with a capacity of 4, job 5 reuses the slot of job
  // 1, whose stale done would end TakeBack() early.
  OutcomeOf(job) = {};
  if (threads_.empty()) {
    std::exception_ptr failure = Do(here_, job, lock);
    OutcomeOf(job) = {true, std::move(failure)};
    return;
  }
  lock.unlock();
  handed_cv_.notify_one();
}

bool OrderedWork::OldestDone() {
  if (Empty()) return false;
  const std::lock_guard lock(mutex_);
  return OutcomeOf(takenBack_).done;
}

size_t OrderedWork::TakeBack() {
  const size_t job = takenBack_;
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    Outcome& outcome = OutcomeOf(job);
    done_cv_.wait(lock, [&] { return outcome.done; });
    failure = std::move(outcome.failure);
  }
  // Counted before the rethrow, so a failed job also frees its slot.
  ++takenBack_;
  if (failure) std::rethrow_exception(failure);
  return job;
}

void OrderedWork::Serve(const Work& work) {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_cv_.wait(lock, [&] { return quit_ || begun_ < handed_; });
    if (quit_) return;
    const size_t job = begun_++;
    std::exception_ptr failure = Do(work, job, lock);
    OutcomeOf(job) = {true, std::move(failure)};
    done_cv_.notify_one();
  }
}

std::exception_ptr OrderedWork::Do(const Work& work, size_t job,
                                   std::unique_lock<std::mutex>& lock) {
  // The lock is held on entry and on return; the skipped job is still marked done by the caller,
  // so TakeBack() does not wait forever.
  if (failure_) return failure_;
  lock.unlock();
  std::exception_ptr failure;
  try {
    work(job);
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  if (failure && !failure_) failure_ = failure;
  return failure;
}

}  // namespace common
