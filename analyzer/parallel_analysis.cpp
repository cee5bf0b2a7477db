#include "parallel_analysis.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "hit_counters.h"
#include "recording.h"
#include "scanner.h"
#include "stops.h"
#include "stretch_reader.h"
#include "word_level_search.h"

namespace analyzer {

namespace {

// A stretch with what its search made of it.
struct Task {
  Stretch stretch;
  Recording recording;
  std::vector<int32_t> hits;
  std::optional<common::Stop> stop;
  std::exception_ptr failure;  // anything else that ended it
  bool done = false;

  void Begin() {
    recording.Clear();
    hits.clear();
    stop.reset();
    failure = nullptr;
    done = false;
  }
};

// One search with its own run cache, analyzing stretches one after another.
class Worker {
 public:
  Worker(const SearchTables& tables, const SearchOptions& options)
      : utf8_(options.utf8),
        console_(&outfile_),
        text_(outfile_, options.utf8),
        search_(tables, options, hits_, outfile_, console_) {}

  void AbandonWhen(const std::atomic<bool>& flag) { search_.AbandonWhen(flag); }

  void Analyze(Task& task) {
    outfile_.Into(task.recording);
    console_.Into(task.recording);
    hits_.Into(task.hits);
    try {
      const Stretch& stretch = task.stretch;
      TextScanner scanner(text_, console_, search_, utf8_, stretch.count);
      scanner.ResumeWord(stretch.wordSoFar);
      scanner.Feed(stretch.text);
      if (stretch.endsText) {
        scanner.Finish();
      } else if (!stretch.endsInFailure) {
        scanner.EndOnWholeCharacter();
      }
    } catch (const common::Stop& stop) {
      task.stop = stop;
    } catch (...) {
      task.failure = std::current_exception();
    }
    outfile_.Flush();
    console_.Flush();
  }

 private:
  const bool utf8_;
  RecordingSink outfile_;
  RecordingSink console_;
  HitLog hits_;
  common::TextSink text_;
  WordLevelSearch search_;
};

// The workers, each on a thread of its own, taking the tasks in the order they are given.
class Pool {
 public:
  explicit Pool(std::vector<std::unique_ptr<Worker>> workers) : workers_(std::move(workers)) {
    for (auto& worker : workers_) {
      worker->AbandonWhen(abandoned_);
      threads_.emplace_back([this, &worker] { Work(*worker); });
    }
  }
  // Whatever the searches are still doing is not wanted any more: the analysis has ended, or
  // stopped at a stretch before theirs.
  ~Pool() {
    abandoned_.store(true, std::memory_order_relaxed);
    {
      const std::lock_guard lock(mutex_);
      quit_ = true;
    }
    waiting_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  void Submit(Task& task) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(&task);
    }
    waiting_.notify_one();
  }
  void AwaitDone(const Task& task) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return task.done; });
  }

 private:
  void Work(Worker& worker) {
    for (;;) {
      Task* task;
      {
        std::unique_lock lock(mutex_);
        waiting_.wait(lock, [&] { return quit_ || !queue_.empty(); });
        if (quit_) return;
        task = queue_.front();
        queue_.pop_front();
      }
      worker.Analyze(*task);
      {
        const std::lock_guard lock(mutex_);
        task->done = true;
      }
      finished_.notify_all();
    }
  }

  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable waiting_, finished_;
  std::deque<Task*> queue_;
  bool quit_ = false;
  std::atomic<bool> abandoned_ = false;
};

// Writes what a stretch gave, in the order its search wrote it, counts its hits and makes its
// stop.
void WriteOut(const Task& task, common::TextSink& outfile, common::ByteSink& console,
              LexiconHits& hits) {
  PlayBack(task.recording, outfile.Bytes(), console);
  hits.CountAll(task.hits);
  if (task.stop) throw *task.stop;
  if (task.failure) std::rethrow_exception(task.failure);
}

}  // namespace

void AnalyzeInParallel(common::ByteSource& text, common::TextSink& outfile,
                       common::ByteSink& console, const SearchTables& tables,
                       const SearchOptions& options, Lexicon& lexicon, int jobs,
                       size_t stretchBytes) {
  // Two stretches a search: one it works on, one that waits for it or to be written out.
  std::vector<Task> tasks(2 * static_cast<size_t>(jobs));
  std::vector<std::unique_ptr<Worker>> workers;
  for (int job = 0; job < jobs; ++job) workers.push_back(std::make_unique<Worker>(tables, options));
  Pool pool(std::move(workers));
  StretchReader reader(text, options.utf8, stretchBytes);
  LexiconHits hits(lexicon);
  for (size_t read = 0, written = 0;; ++written) {
    for (; reader.More() && read - written < tasks.size(); ++read) {
      Task& task = tasks[read % tasks.size()];
      task.Begin();
      reader.Next(task.stretch);
      pool.Submit(task);
    }
    if (written == read) break;
    const Task& next = tasks[written % tasks.size()];
    pool.AwaitDone(next);
    WriteOut(next, outfile, console, hits);
  }
  reader.StopIfReadingFailed();
}

}  // namespace analyzer
