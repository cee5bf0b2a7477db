#include "parallel_analysis.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "letters.h"
#include "scanner.h"
#include "stops.h"
#include "utf8_text.h"
#include "word_level_search.h"

namespace analyzer {

namespace {

struct Stretch {
  std::string text;
  int64_t count = 0;  // the bytes or characters of the text before it
  // The stretch ends on a whole character, but for the last one before a failure to read: what
  // that one cuts short is never read, as for one search.
  bool whole = true;

  // What its search made of it: outfile's bytes and the console's, and for each piece of the
  // console, how much of each had been written at its end.
  std::string outfile, console;
  struct Mark {
    size_t outfile, console;
  };
  std::vector<Mark> marks;
  std::vector<int32_t> hits;
  std::optional<common::Stop> stop;
  std::exception_ptr failure;  // anything else that ended it
  bool done = false;

  void Take(std::string_view bytes, int64_t before, bool endsWhole) {
    text.assign(bytes);
    count = before;
    whole = endsWhole;
    outfile.clear();
    console.clear();
    marks.clear();
    hits.clear();
    stop.reset();
    failure = nullptr;
    done = false;
  }
};

// Where a search writes a stretch: outfile, the console (each line handed on as it ends, marked
// with how much of outfile came before it) and the entries reached.
class OutfileLog final : public common::ByteSink {
 public:
  OutfileLog() : ByteSink(buffer_, sizeof buffer_) {}
  void Into(Stretch& stretch) { stretch_ = &stretch; }
  size_t Written() const { return stretch_->outfile.size() + Pending(); }

 private:
  void Deliver(std::string_view bytes) override { stretch_->outfile.append(bytes); }

  Stretch* stretch_ = nullptr;
  char buffer_[4096];
};

class ConsoleLog final : public common::ByteSink {
 public:
  explicit ConsoleLog(const OutfileLog& outfile)
      : ByteSink(buffer_, sizeof buffer_), outfile_(outfile) {
    SetLineFlush(true);
  }
  void Into(Stretch& stretch) { stretch_ = &stretch; }

 private:
  void Deliver(std::string_view bytes) override {
    stretch_->console.append(bytes);
    stretch_->marks.push_back({outfile_.Written(), stretch_->console.size()});
  }

  const OutfileLog& outfile_;
  Stretch* stretch_ = nullptr;
  char buffer_[512];
};

class HitLog final : public HitCounter {
 public:
  void Into(Stretch& stretch) { stretch_ = &stretch; }
  void Count(int entry) override { stretch_->hits.push_back(entry); }

 private:
  Stretch* stretch_ = nullptr;
};

// One search with its own run cache, analyzing stretches one after another.
class Worker {
 public:
  Worker(const SearchTables& tables, const SearchOptions& options)
      : utf8_(options.utf8),
        console_(outfile_),
        text_(outfile_, options.utf8),
        search_(tables, options, hits_, outfile_, console_) {}

  void AbandonWhen(const std::atomic<bool>& flag) { search_.AbandonWhen(flag); }

  void Analyze(Stretch& stretch) {
    outfile_.Into(stretch);
    console_.Into(stretch);
    hits_.Into(stretch);
    try {
      TextScanner scanner(text_, console_, search_, utf8_, stretch.count);
      scanner.Feed(stretch.text);
      if (stretch.whole) scanner.Finish();
    } catch (const common::Stop& stop) {
      stretch.stop = stop;
    } catch (...) {
      stretch.failure = std::current_exception();
    }
    outfile_.Flush();
    console_.Flush();
  }

 private:
  const bool utf8_;
  OutfileLog outfile_;
  ConsoleLog console_;
  HitLog hits_;
  common::TextSink text_;
  WordLevelSearch search_;
};

// The workers, each on a thread of its own, taking the stretches in the order they are given.
class Pool {
 public:
  explicit Pool(std::vector<std::unique_ptr<Worker>> workers) : workers_(std::move(workers)) {
    for (auto& worker : workers_) {
      worker->AbandonWhen(abandoned_);
      threads_.emplace_back([this, &worker] { Work(*worker); });
    }
  }
  // Whatever the searches are still doing is not wanted any more: the run has ended, or stopped
  // at a stretch before theirs.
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

  void Submit(Stretch& stretch) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(&stretch);
    }
    waiting_.notify_one();
  }
  void AwaitDone(const Stretch& stretch) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return stretch.done; });
  }

 private:
  void Work(Worker& worker) {
    for (;;) {
      Stretch* stretch;
      {
        std::unique_lock lock(mutex_);
        waiting_.wait(lock, [&] { return quit_ || !queue_.empty(); });
        if (quit_) return;
        stretch = queue_.front();
        queue_.pop_front();
      }
      worker.Analyze(*stretch);
      {
        const std::lock_guard lock(mutex_);
        stretch->done = true;
      }
      finished_.notify_all();
    }
  }

  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable waiting_, finished_;
  std::deque<Stretch*> queue_;
  bool quit_ = false;
  std::atomic<bool> abandoned_ = false;
};

// Where a stretch may end: after the last non-letter, so that no word goes on past it; 0 for
// none. An ASCII byte is never a letter, nor a part of another UTF-8 character.
size_t CutAfterLastNonLetter(std::string_view bytes, bool utf8) {
  for (size_t at = bytes.size(); at-- > 0;) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80 || (!utf8 && !IsCyrillicLetter(byte))) return at + 1;
  }
  if (!utf8) return 0;
  // Without ASCII, the characters are decoded from the start, where a stretch always begins.
  bytes.remove_suffix(CutCharacterLength(bytes));
  size_t cut = 0;
  for (size_t at = 0; at < bytes.size();) {
    const TextCharacter character = NextTextCharacter(bytes.substr(at));
    at += static_cast<size_t>(character.length);
    if (character.cp866 < 0 || !IsCyrillicLetter(static_cast<unsigned char>(character.cp866)))
      cut = at;
  }
  return cut;
}

int64_t CountCharacters(std::string_view bytes) {
  int64_t characters = 0;
  for (size_t at = 0; at < bytes.size(); ++characters) {
    at += static_cast<size_t>(NextTextCharacter(bytes.substr(at)).length);
  }
  return characters;
}

// The text read a window at a time and cut into stretches, with the count before each. A
// failure to read ends the text there; it is kept to be the run's stop once all is written.
class StretchReader {
 public:
  StretchReader(common::ByteSource& text, bool utf8, size_t stretchBytes)
      : text_(text), utf8_(utf8), stretchBytes_(stretchBytes) {}

  bool More() const { return !finished_; }
  void Next(Stretch& stretch) {
    while (!ended_ && pending_.size() < stretchBytes_) Read();
    size_t cut = Cut();
    while (cut == 0 && !ended_) {
      Read();
      cut = Cut();
    }
    const std::string_view taken(pending_.data(), cut);
    finished_ = ended_ && cut == pending_.size();
    stretch.Take(taken, count_, !(finished_ && failure_));
    count_ += utf8_ ? CountCharacters(taken) : static_cast<int64_t>(taken.size());
    pending_.erase(0, cut);
  }
  void StopIfReadingFailed() const {
    if (failure_) throw *failure_;
  }

 private:
  // After the last non-letter within a stretch's bytes, or else the last of all that waits; at
  // the end of the text, all that is left.
  size_t Cut() const {
    if (ended_ && pending_.size() <= stretchBytes_) return pending_.size();
    const std::string_view bytes = pending_;
    const size_t within = CutAfterLastNonLetter(bytes.substr(0, stretchBytes_), utf8_);
    if (within != 0) return within;
    const size_t after = CutAfterLastNonLetter(bytes, utf8_);
    return after != 0 || !ended_ ? after : bytes.size();
  }

  void Read() {
    try {
      if (text_.AtEnd()) {
        ended_ = true;
        return;
      }
      const std::string_view window = text_.Window();
      pending_.append(window);
      text_.Skip(window.size());
    } catch (const common::Stop& stop) {
      failure_ = stop;
      ended_ = true;
    }
  }

  common::ByteSource& text_;
  const bool utf8_;
  const size_t stretchBytes_;
  std::string pending_;
  int64_t count_ = 0;
  bool ended_ = false;
  bool finished_ = false;
  std::optional<common::Stop> failure_;
};

// Writes what a stretch gave, in the order its search wrote it, and makes its stop.
void WriteOut(const Stretch& stretch, common::TextSink& outfile, common::ByteSink& console,
              Lexicon& lexicon) {
  const std::string_view written = stretch.outfile;
  const std::string_view said = stretch.console;
  size_t outfileAt = 0, consoleAt = 0;
  for (const Stretch::Mark& mark : stretch.marks) {
    outfile.Raw(written.substr(outfileAt, mark.outfile - outfileAt));
    console.Write(said.substr(consoleAt, mark.console - consoleAt));
    if (console.FlushesLines()) console.Flush();
    outfileAt = mark.outfile;
    consoleAt = mark.console;
  }
  outfile.Raw(written.substr(outfileAt));
  for (const int32_t entry : stretch.hits) ++lexicon.hits[entry];
  if (stretch.stop) throw *stretch.stop;
  if (stretch.failure) std::rethrow_exception(stretch.failure);
}

}  // namespace

void AnalyzeInParallel(common::ByteSource& text, common::TextSink& outfile,
                       common::ByteSink& console, const SearchTables& tables,
                       const SearchOptions& options, Lexicon& lexicon, int jobs,
                       size_t stretchBytes) {
  // Two stretches a search: one it works on, one that waits for it or to be written out.
  std::vector<Stretch> stretches(2 * static_cast<size_t>(jobs));
  std::vector<std::unique_ptr<Worker>> workers;
  for (int job = 0; job < jobs; ++job) workers.push_back(std::make_unique<Worker>(tables, options));
  Pool pool(std::move(workers));
  StretchReader reader(text, options.utf8, stretchBytes);
  for (size_t read = 0, written = 0;; ++written) {
    for (; reader.More() && read - written < stretches.size(); ++read) {
      Stretch& stretch = stretches[read % stretches.size()];
      reader.Next(stretch);
      pool.Submit(stretch);
    }
    if (written == read) break;
    const Stretch& next = stretches[written % stretches.size()];
    pool.AwaitDone(next);
    WriteOut(next, outfile, console, lexicon);
  }
  reader.StopIfReadingFailed();
}

}  // namespace analyzer
