#include "analyzer/job/parallel_job.h"

#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "analyzer/job/placed_text.h"
#include "analyzer/job/recording.h"
#include "analyzer/outputs/word_log.h"
#include "analyzer/search/hit_counters.h"
#include "analyzer/search/word_level_search.h"
#include "analyzer/text/scanner.h"
#include "analyzer/text/stretch_reader.h"
#include "common/stops.h"
#include "common/work_queue.h"

namespace analyzer {

namespace {

// Two tasks a search: one it works on, one that waits for it or to be written out.
constexpr size_t kTasksPerSearch = 2;

// A stretch with what its search made of it.
struct Task {
  size_t number = 0;      // of the stretches handed over before it
  size_t text = 0;        // of the series
  std::string_view file;  // the text's name in the word stream's lines
  Stretch stretch;
  // Where it is the last stretch of its text: the failure that ended the text's reading, if one
  // did.
  std::optional<common::Stop> readFailure;
  Recording recording;
  std::vector<int32_t> hits;
  WordLog words;
  std::optional<common::Stop> stop;

  void Begin() {
    recording.Clear();
    hits.clear();
    words.Clear();
    stop.reset();
    readFailure.reset();
  }
};

// One search with its own run cache, analyzing stretches one after another.
class Worker {
 public:
  // `placed`: where its stretches' outfile bytes are written, or none for the ordered writer.
  Worker(const SearchTables& tables, const SearchOptions& options, const ScanOutputs& scan,
         PlacedText* placed)
      : encoding_(options.encoding),
        placed_(placed),
        console_(&outfile_),
        progress_(scan.progress ? static_cast<common::ByteSink&>(console_) : silence_),
        keepsPlaces_(scan.words != nullptr && scan.words->WantsPlaces()),
        words_(scan.words != nullptr ? &scan.words->NewSearchCounter() : nullptr),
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
    place_.file = task.file;
    try {
      try {
        Scan(task.stretch);
      } catch (const common::Stop& stop) {
        task.stop = stop;
      }
      outfile_.Flush();
      console_.Flush();
      if (placed_ != nullptr) {
        placed_->Searched(task.number, task.recording.outfile, task.stop.has_value());
      }
      // Once outfile's bytes may be written, which the stretches after it wait for.
      if (words_ != nullptr) words_->Count(task.words, task.number);
    } catch (...) {
      // A memory that ran out, or a search given up: the recording holds only part of what was
      // written, and nothing of it may pass to the next stretch.
      outfile_.Forget();
      console_.Forget();
      throw;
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
  PlacedText* const placed_;
  RecordingSink outfile_;
  RecordingSink console_;
  Silence silence_;
  common::ByteSink& progress_;  // the console, or silence for a quiet run
  const bool keepsPlaces_;
  ShardedWordTable::Counter* const words_;  // what counts its stretches' words, if anything
  TextPlace place_;
  WordLogger logger_;
  HitLog hits_;
  common::TextSink text_;
  WordLevelSearch search_;
};

// Up to `jobs` searches, each on a thread of its own, taking the stretches in the order they are
// handed over; their tasks are taken back in that order. Searches are made and their threads
// started as long as the memory and the system let them; when not one thread starts, a search
// does each task as it is handed over, on the thread that hands it. Every stretch is written out
// in order whoever searched it, so the bytes are the same.
class Searches {
 public:
  Searches(const SearchTables& tables, const SearchOptions& options, const ScanOutputs& scan,
           PlacedText* placed, int jobs)
      : scan_(scan), placed_(placed) {
    workers_.reserve(static_cast<size_t>(jobs));
    for (int job = 0; job < jobs; ++job) {
      if (!StartWorker(tables, options)) break;
    }
    if (tasks_.Threads() != 0) return;
    // The search of the calling thread: a memory that cannot hold it cannot hold the analysis.
    if (workers_.empty()) {
      workers_.push_back(std::make_unique<Worker>(tables, options, scan_, placed_));
    }
    tasks_.WorkHere(WorkOf(*workers_.front()));
  }
  // Whatever the searches are still doing is not wanted any more: the analysis has ended, or
  // stopped at a stretch before theirs.
  ~Searches() { abandoned_.store(true, std::memory_order_relaxed); }

  common::WorkQueue<Task>& Tasks() { return tasks_; }

 private:
  // False, with no thread more, when a search cannot be made or its thread cannot start; a
  // search whose thread did not start stays only where it is the first.
  bool StartWorker(const SearchTables& tables, const SearchOptions& options) {
    std::unique_ptr<Worker> made;
    try {
      made = std::make_unique<Worker>(tables, options, scan_, placed_);
    } catch (const std::bad_alloc&) {
      return false;
    }
    Worker& worker = *made;
    worker.AbandonWhen(abandoned_);
    workers_.push_back(std::move(made));
    if (!tasks_.AddThread(WorkOf(worker))) {
      if (workers_.size() > 1) workers_.pop_back();
      return false;
    }
    return true;
  }
  static common::WorkQueue<Task>::Work WorkOf(Worker& worker) {
    return [&worker](Task& task) { worker.Analyze(task); };
  }

  const ScanOutputs scan_;
  PlacedText* const placed_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<bool> abandoned_ = false;
  // Last, so that the threads end before the searches they use go.
  common::WorkQueue<Task> tasks_{kTasksPerSearch};
};

// The stretches of the series' texts, one text after another, each stretch told its text.
class SeriesReader {
 public:
  SeriesReader(TextSeries& texts, common::TextEncoding encoding, size_t stretchBytes,
               bool wholeWords)
      : texts_(texts), encoding_(encoding), stretchBytes_(stretchBytes), wholeWords_(wholeWords) {
    Read(0);
  }

  bool More() {
    while (!reader_->More() && text_ + 1 < texts_.Count()) Read(text_ + 1);
    return reader_->More();
  }
  void Next(Task& task) {
    reader_->Next(task.stretch);
    task.text = text_;
    task.file = texts_.StreamName(text_);
    if (reader_->More()) return;
    try {
      reader_->StopIfReadingFailed();
    } catch (const common::Stop& failure) {
      task.readFailure = failure;
    }
  }

 private:
  void Read(size_t text) {
    text_ = text;
    reader_.emplace(texts_.Text(text), encoding_, stretchBytes_, wholeWords_);
  }

  TextSeries& texts_;
  const common::TextEncoding encoding_;
  const size_t stretchBytes_;
  const bool wholeWords_;
  size_t text_ = 0;
  std::optional<StretchReader> reader_;
};

// Counts what a stretch gave: its hits and its words' stream (its search counted its words), and
// makes its stop.
void CountIn(Task& task, LexiconHits& hits, WordOutputs* words) {
  hits.CountAll(task.hits);
  if (words != nullptr) words->TakeStream(task.words);
  if (task.stop) throw *task.stop;
}

// What the stretches give in order: outfile's bytes, unless they are placed, the console's and
// the rest. (A stretch whose search failed otherwise writes nothing: taking its task back throws
// the failure, which fails the analysis.)
class InOrder {
 public:
  InOrder(SeriesReader& reader, common::WorkQueue<Task>& tasks, TextSeries& texts,
          common::ByteSink& console, LexiconHits& hits, WordOutputs* words, PlacedText* placed,
          const common::PlacedBytes* placedBytes)
      : reader_(reader),
        tasks_(tasks),
        texts_(texts),
        console_(console),
        hits_(hits),
        words_(words),
        placed_(placed),
        placedBytes_(placedBytes) {}

  void SearchAll() {
    while (Task* task = TakeBackNext()) {
      common::TextSink& outfile = texts_.Outfile(task->text);
      PlacedText::Failure failure;
      if (placed_ != nullptr && !placed_->TakeBack(task->number, failure)) {
        StopAtFailedWrite(*task, failure);
      }
      PlayBack(task->recording, placed_ != nullptr ? nullptr : &outfile.Bytes(), console_);
      CountIn(*task, hits_, words_);
      if (task->readFailure) throw *task->readFailure;
    }
  }

 private:
  // Hands over as many stretches as may wait, and takes the oldest back; none at the end.
  Task* TakeBackNext() {
    while (reader_.More() && !tasks_.Full()) {
      Task& task = tasks_.Next();
      task.Begin();
      task.number = handed_++;
      reader_.Next(task);
      tasks_.Hand();
    }
    return tasks_.Empty() ? nullptr : &tasks_.TakeBack();
  }

  // One search writing in order meets the failure once the block that holds its byte is due: the
  // console gets the lines written before that, of this stretch and those after it, and a stop
  // met first is the one made.
  [[noreturn]] void StopAtFailedWrite(Task& failed, const PlacedText::Failure& failure) {
    const uint64_t metAt = placedBytes_->FailureMetAt(failure.failedAt);
    uint64_t start = failure.stretchStart;
    for (Task* task = &failed; task != nullptr; task = TakeBackNext()) {
      PlayConsoleUpTo(task->recording, console_, static_cast<size_t>(metAt - start));
      start += task->recording.outfile.size();
      if (task->stop && start <= metAt) throw *task->stop;
      if (start >= metAt) break;
    }
    std::rethrow_exception(failure.stop);
  }

  SeriesReader& reader_;
  common::WorkQueue<Task>& tasks_;
  TextSeries& texts_;
  common::ByteSink& console_;
  LexiconHits& hits_;
  WordOutputs* const words_;
  PlacedText* const placed_;
  const common::PlacedBytes* const placedBytes_;
  size_t handed_ = 0;
};

// The searches made and ended, the placed bytes ended where a stop or a failure leaves them.
void SearchAndPlace(const SearchTables& tables, const SearchOptions& options,
                    const ScanOutputs& scan, int jobs, common::PlacedBytes* placedBytes,
                    SeriesReader& reader, TextSeries& texts, common::ByteSink& console,
                    LexiconHits& hits) {
  std::optional<PlacedText> placed;
  if (placedBytes != nullptr) {
    placed.emplace(*placedBytes, kTasksPerSearch * static_cast<size_t>(jobs));
  }
  PlacedText* const placing = placed ? &*placed : nullptr;
  std::optional<Searches> searches(std::in_place, tables, options, scan, placing, jobs);
  try {
    InOrder(reader, searches->Tasks(), texts, console, hits, scan.words, placing, placedBytes)
        .SearchAll();
  } catch (...) {
    // No search writes once its thread has ended; the first failure is the one told.
    searches.reset();
    if (placed) {
      try {
        placed->End();
      } catch (const common::Stop&) {
      }
    }
    throw;
  }
  if (placed) placed->End();
}

}  // namespace

void AnalyzeInParallel(TextSeries& texts, common::ByteSink& console, const SearchTables& tables,
                       const SearchOptions& options, Lexicon& lexicon, int jobs,
                       size_t stretchBytes, const ScanOutputs& scan,
                       common::PlacedBytes* placedOutfile) {
  SeriesReader reader(texts, options.encoding, stretchBytes,
                      scan.words != nullptr && scan.words->WantsPlaces());
  LexiconHits hits(lexicon);
  const auto writeAll = [&] {
    SearchAndPlace(tables, options, scan, jobs, placedOutfile, reader, texts, console, hits);
  };
  if (scan.words == nullptr) return writeAll();
  // The stream is written beside outfile's writing; what ends the run waits for the lines handed
  // over before.
  scan.words->TakeAside();
  try {
    writeAll();
  } catch (...) {
    scan.words->TakeHere();
    throw;
  }
  scan.words->TakeHere();
  scan.words->Gather();
}

}  // namespace analyzer
