// The work queue, with its work on threads or on the handing thread alone: every job handed over
// is done once and taken back in the order handed over, as its work left it; one thread does the
// jobs in their order; a job's failure comes back where that job is taken back, after every job
// before it, and no job begins after it; a queue given up with jobs out ends.
#include "common/work_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using common::WorkQueue;

struct Job {
  int number = -1;
  int result = 0;
  int uses = 0;  // how many jobs this one has been
};

// A queue of `threads` threads, or of the handing thread where 0, whose work records the jobs'
// numbers in the order begun and fails the job `failing` (none where -1). The first job takes
// longer, so that with several threads later jobs end first.
class Queue {
 public:
  Queue(int threads, int failing) : ring_(2 * std::max(threads, 1)), failing_(failing) {
    const auto work = [this](Job& job) { Do(job); };
    for (int thread = 0; thread < threads; ++thread) EXPECT_TRUE(jobs.AddThread(work));
    if (threads == 0) jobs.WorkHere(work);
  }

  // Hands jobs 0 to count - 1 over, each as soon as there is room, taking them back in order: the
  // numbers of those taken back, each followed by "!" and the failure where taking it back threw,
  // or by "?" where it came back without its result, or not as the job of its place in the ring
  // (two for each thread) that was used least.
  std::string HandAndTakeBack(int count) {
    std::string taken;
    for (int handed = 0, back = 0; back < count;) {
      for (; handed < count && !jobs.Full(); ++handed) {
        Job& job = jobs.Next();
        job.number = handed;
        ++job.uses;
        jobs.Hand();
      }
      try {
        const Job& job = jobs.TakeBack();
        const bool right = job.result == Square(back) && job.uses == back / ring_ + 1;
        taken += std::to_string(job.number) + (right ? " " : "? ");
      } catch (const std::runtime_error& failure) {
        taken += std::to_string(back) + "!" + failure.what() + " ";
      }
      ++back;
    }
    return taken;
  }

  // The numbers of the jobs begun, in the order they began.
  std::vector<int> Begun() {
    const std::lock_guard lock(mutex_);
    return begun_;
  }

  WorkQueue<Job> jobs{2};

 private:
  static int Square(int n) { return n * n; }
  void Do(Job& job) {
    {
      const std::lock_guard lock(mutex_);
      begun_.push_back(job.number);
    }
    if (job.number == failing_) throw std::runtime_error(std::to_string(job.number));
    if (job.number == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    job.result = Square(job.number);
  }

  const int ring_;
  const int failing_;
  std::mutex mutex_;
  std::vector<int> begun_;
};

std::string InOrder(int from, int to, const std::string& mark = "") {
  std::string all;
  for (int n = from; n < to; ++n) all += std::to_string(n) + mark + " ";
  return all;
}

TEST(WorkQueue, TakesBackEveryJobInTheOrderHandedOver) {
  for (const int threads : {0, 1, 3}) {
    Queue queue(threads, -1);
    EXPECT_EQ(queue.jobs.Threads(), static_cast<size_t>(threads));
    EXPECT_EQ(queue.HandAndTakeBack(40), InOrder(0, 40)) << threads;
    EXPECT_TRUE(queue.jobs.Empty());
    EXPECT_EQ(queue.Begun().size(), 40u) << threads;
  }
}

TEST(WorkQueue, OneThreadDoesTheJobsInTheirOrder) {
  for (const int threads : {0, 1}) {
    Queue queue(threads, -1);
    queue.HandAndTakeBack(30);
    std::vector<int> order(30);
    for (int n = 0; n < 30; ++n) order[n] = n;
    EXPECT_EQ(queue.Begun(), order) << threads;
  }
}

TEST(WorkQueue, AFailureComesBackWithItsJobAndEndsTheWork) {
  const struct {
    int threads;
    std::string taken;
  } cases[] = {
      // Jobs 5 and on are not begun: taking them back throws job 4's failure.
      {0, InOrder(0, 4) + "4!4 " + InOrder(5, 12, "!4")},
      {1, InOrder(0, 4) + "4!4 " + InOrder(5, 12, "!4")},
  };
  for (const auto& c : cases) {
    Queue queue(c.threads, 4);
    EXPECT_EQ(queue.HandAndTakeBack(12), c.taken) << c.threads;
    EXPECT_EQ(queue.Begun(), (std::vector<int>{0, 1, 2, 3, 4})) << c.threads;
  }
  // With several threads, later jobs may have begun beside the failing one: each comes back done
  // or with that failure, and every job before it comes back done.
  Queue queue(3, 4);
  std::istringstream taken(queue.HandAndTakeBack(12));
  for (int n = 0; n < 12; ++n) {
    std::string job;
    taken >> job;
    const std::string number = std::to_string(n);
    const bool right = n < 4    ? job == number
                       : n == 4 ? job == "4!4"
                                : job == number || job == number + "!4";
    EXPECT_TRUE(right) << job;
  }
}

TEST(WorkQueue, EndsWithJobsStillOutOnceTheJobsBegunAreDone) {
  std::atomic<int> begun = 0, done = 0;
  {
    WorkQueue<Job> jobs(2);
    for (int thread = 0; thread < 2; ++thread) {
      ASSERT_TRUE(jobs.AddThread([&](Job&) {
        ++begun;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++done;
      }));
    }
    while (!jobs.Full()) {
      jobs.Next();
      jobs.Hand();
    }
  }
  EXPECT_EQ(done.load(), begun.load());
  EXPECT_LE(done.load(), 4);
}

}  // namespace
