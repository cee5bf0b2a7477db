// Jobs done on threads beside the one that hands them over, and taken back by that one in the
// order it handed them over: a pool of workers under one queue. Each thread takes the job handed
// over earliest of those not begun, so that with one thread the jobs are also done in their
// order. The jobs are a ring, each kept with its memory from one use to the next, of a few for
// each thread: handing one more over waits for none, taking one back waits until it is done.
//
// Threads start through the system-call seam; one that cannot start is no failure: the jobs go
// to those that did, and where none did, each job is done on the handing thread as it is handed
// over. What a job's work throws is kept with the job and thrown again where it is taken back;
// once a job has failed no job begins any more, and taking back one that was not begun for that
// throws the same failure.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace common {

// The order and the threads of the jobs, which it knows by their numbers: the n-th job handed
// over is job n - 1.
class OrderedWork {
 public:
  using Work = std::function<void(size_t job)>;

  // Up to jobsPerWorker jobs out (handed over and not taken back) for each thread, or for the
  // handing thread where none started.
  explicit OrderedWork(size_t jobsPerWorker) : jobsPerWorker_(jobsPerWorker) {}
  // The jobs not taken back are not wanted: those not begun are dropped, and each thread ends
  // once its job is done.
  ~OrderedWork();
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Before the first job is handed over: starts a thread that does jobs with `work`; false, with
  // no thread more, when the system cannot start it.
  bool AddThread(Work work);
  // Before the first job is handed over, where no thread started: the work done on the handing
  // thread.
  void WorkHere(Work work) { here_ = std::move(work); }

  size_t Threads() const { return threads_.size(); }
  size_t Capacity() const { return jobsPerWorker_ * (threads_.empty() ? 1 : threads_.size()); }
  size_t Handed() const { return handed_; }
  bool Empty() const { return handed_ == takenBack_; }
  bool Full() const { return handed_ - takenBack_ == Capacity(); }

  // Hands job Handed() over; not when full.
  void Hand();
  // Whether the oldest job out is done; false when none is out.
  bool OldestDone();
  // Waits until the oldest job out is done and takes it back: its number, or what its work threw.
  size_t TakeBack();

 private:
  struct Outcome {
    bool done = false;
    std::exception_ptr failure;
  };
  void Serve(const Work& work);
  // Does the job unless a job failed before it began; what its work threw, or the earlier failure.
  std::exception_ptr Do(const Work& work, size_t job, std::unique_lock<std::mutex>& lock);
  Outcome& OutcomeOf(size_t job) { return outcomes_[job % outcomes_.size()]; }

  const size_t jobsPerWorker_;
  std::vector<std::thread> threads_;
  Work here_;
  std::mutex mutex_;
  std::condition_variable handed_cv_, done_cv_;
  std::vector<Outcome> outcomes_;  // a ring by job number, made as the first job is handed over
  size_t handed_ = 0, begun_ = 0, takenBack_ = 0;
  std::exception_ptr failure_;  // the first a job's work threw
  bool quit_ = false;
};

// The jobs themselves, in a ring beside their order.
template <typename Job>
class WorkQueue {
 public:
  using Work = std::function<void(Job& job)>;

  explicit WorkQueue(size_t jobsPerWorker) : order_(jobsPerWorker) {}

  bool AddThread(Work work) { return order_.AddThread(OnJobs(std::move(work))); }
  void WorkHere(Work work) { order_.WorkHere(OnJobs(std::move(work))); }
  size_t Threads() const { return order_.Threads(); }
  bool Empty() const { return order_.Empty(); }
  bool Full() const { return order_.Full(); }

  // The job to fill and hand over next, as its work or its filling left it last time; not when
  // full.
  Job& Next() {
    if (jobs_.empty()) jobs_.resize(order_.Capacity());
    return At(order_.Handed());
  }
  // Hands Next() over.
  void Hand() { order_.Hand(); }
  bool OldestDone() { return order_.OldestDone(); }
  Job& TakeBack() { return At(order_.TakeBack()); }

 private:
  OrderedWork::Work OnJobs(Work work) {
    return [this, work = std::move(work)](size_t job) { work(At(job)); };
  }
  Job& At(size_t job) { return jobs_[job % jobs_.size()]; }

  std::vector<Job> jobs_;  // made as the first job is filled, once the threads are known
  OrderedWork order_;      // last, so that its threads end before the jobs go
};

}  // namespace common
