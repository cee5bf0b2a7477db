#include "analyzer/job/parallel_job.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "analyzer/job/recording.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/search/hit_counters.h"
#include "analyzer/search/word_level_search.h"
#include "analyzer/text/scanner.h"
#include "analyzer/text/stretch_reader.h"
#include "common/stops.h"
#include "common/system_calls.h"

namespace analyzer {

namespace {

// A stretch with what its search made of it.
struct Task {
  Stretch stretch;
  Recording recording;
  std::vector<int32_t> hits;
  WordLog words;
  std::optional<common::Stop> stop;
  std::exception_ptr failure;  // anything else that ended it, with the recording in part
  bool done = false;

  void Begin() {
    recording.Clear();
    hits.clear();
    words.Clear();
    stop.reset();
    failure = nullptr;
    done = false;
  }
};

// One search with its own run cache, analyzing stretches one after another.
class Worker {
 public:
  Worker(const SearchTables& tables, const SearchOptions& options, const ScanOutputs& scan)
      : encoding_(options.encoding),
        console_(&outfile_),
        progress_(scan.progress ? static_cast<common::ByteSink&>(console_) : silence_),
        keepsPlaces_(scan.words != nullptr && scan.words->WantsPlaces()),
        logger_(keepsPlaces_ ? &place_ : nullptr, options.encoding, tables.lexicon),
        text_(outfile_, options.encoding),
        search_(tables, options, hits_, outfile_, console_) {
    if (scan.words != nullptr) search_.ReadResultsWith(logger_);
  }

  void AbandonWhen(const std::atomic<bool>& flag) { search_.AbandonWhen(flag); }

  void Analyze(Task& task) {
    outfile_.Into(task.recording);
    console_.Into(task.recording);
    hits_.Into(task.hits);
    logger_.Into(task.words);
    try {
      try {
        Scan(task.stretch);
      } catch (const common::Stop& stop) {
        task.stop = stop;
      }
      outfile_.Flush();
      console_.Flush();
    } catch (...) {
      // A memory that ran out, or a search given up: the recording holds only part of what was
      // written, and nothing of it may pass to the next stretch.
      task.failure = std::current_exception();
      outfile_.Forget();
      console_.Forget();
    }
  }

 private:
  void Scan(const Stretch& stretch) {
    TextScanner scanner(text_, progress_, search_, encoding_, stretch.count);
    if (keepsPlaces_) scanner.KeepPlaces(place_, stretch.bytes);
    scanner.ResumeWord(stretch.wordSoFar);
    scanner.Feed(stretch.text);
    if (stretch.endsText) {
      scanner.Finish();
    } else if (!stretch.endsInFailure) {
      scanner.EndOnWholeCharacter();
    }
  }

  const common::TextEncoding encoding_;
  RecordingSink outfile_;
  RecordingSink console_;
  Silence silence_;
  common::ByteSink& progress_;  // the console, or silence for a quiet run
  const bool keepsPlaces_;
  TextPlace place_;
  WordLogger logger_;
  HitLog hits_;
  common::TextSink text_;
  WordLevelSearch search_;
};

// Up to `jobs` workers, each on a thread of its own, taking the tasks in the order they are given.
// Workers are made and started as long as the memory and the system let them; when not one
// starts, a worker does each task as it is given, on the thread that gives it. Every stretch is
// written out in order whoever searched it, so the bytes are the same.
class Pool {
 public:
  Pool(const SearchTables& tables, const SearchOptions& options, const ScanOutputs& scan, int jobs)
      : scan_(scan) {
    workers_.reserve(static_cast<size_t>(jobs));
    threads_.reserve(static_cast<size_t>(jobs));
    for (int job = 0; job < jobs; ++job) {
      if (!StartWorker(tables, options)) break;
    }
    // The worker of the calling thread: a memory that cannot hold it cannot hold the analysis.
    if (workers_.empty()) workers_.push_back(std::make_unique<Worker>(tables, options, scan_));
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

  // The searches at work: the threads started, or the calling thread alone.
  size_t Searches() const { return workers_.size(); }

  void Submit(Task& task) {
    if (threads_.empty()) {
      workers_.front()->Analyze(task);
      task.done = true;
      return;
    }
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
  // False, with no thread more, when a worker cannot be made or its thread cannot start; a worker
  // whose thread did not start stays only where it is the first.
  bool StartWorker(const SearchTables& tables, const SearchOptions& options) {
    std::unique_ptr<Worker> made;
    try {
      made = std::make_unique<Worker>(tables, options, scan_);
    } catch (const std::bad_alloc&) {
      return false;
    }
    Worker& worker = *made;
    worker.AbandonWhen(abandoned_);
    workers_.push_back(std::move(made));
    std::thread thread;
    if (!common::sys::StartThread(thread, [this, &worker] { Work(worker); })) {
      if (workers_.size() > 1) workers_.pop_back();
      return false;
    }
    threads_.push_back(std::move(thread));
    return true;
  }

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

  const ScanOutputs scan_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable waiting_, finished_;
  std::deque<Task*> queue_;
  bool quit_ = false;
  std::atomic<bool> abandoned_ = false;
};

// Writes what a stretch gave, in the order its search wrote it, counts its hits, gives its words'
// results to the outputs and makes its stop; a stretch that failed otherwise writes nothing and
// fails the analysis.
void WriteOut(Task& task, common::TextSink& outfile, common::ByteSink& console, LexiconHits& hits,
              WordOutputs* words) {
  if (task.failure) std::rethrow_exception(task.failure);
  PlayBack(task.recording, outfile.Bytes(), console);
  hits.CountAll(task.hits);
  if (words != nullptr) words->Take(task.words);
  if (task.stop) throw *task.stop;
}

}  // namespace

void AnalyzeInParallel(common::ByteSource& text, common::TextSink& outfile,
                       common::ByteSink& console, const SearchTables& tables,
                       const SearchOptions& options, Lexicon& lexicon, int jobs,
                       size_t stretchBytes, const ScanOutputs& scan) {
  // The tasks outlive the pool, whose searches may still work on them when a stop ends the
  // analysis.
  std::vector<Task> tasks;
  Pool pool(tables, options, scan, jobs);
  // Two stretches a search: one it works on, one that waits for it or to be written out.
  tasks.resize(2 * pool.Searches());
  StretchReader reader(text, options.encoding, stretchBytes,
                       scan.words != nullptr && scan.words->WantsPlaces());
  LexiconHits hits(lexicon);
  const auto writeAll = [&] {
    for (size_t read = 0, written = 0;; ++written) {
      for (; reader.More() && read - written < tasks.size(); ++read) {
        Task& task = tasks[read % tasks.size()];
        task.Begin();
        reader.Next(task.stretch);
        pool.Submit(task);
      }
      if (written == read) break;
      Task& next = tasks[written % tasks.size()];
      pool.AwaitDone(next);
      WriteOut(next, outfile, console, hits, scan.words);
    }
    reader.StopIfReadingFailed();
  };
  if (scan.words == nullptr) return writeAll();
  // The words' results are taken beside outfile's writing; what ends the run waits for those
  // handed over before.
  scan.words->TakeAside();
  try {
    writeAll();
  } catch (...) {
    scan.words->TakeHere();
    throw;
  }
  scan.words->TakeHere();
}

}  // namespace analyzer
