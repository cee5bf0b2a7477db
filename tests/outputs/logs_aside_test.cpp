// The words' logs taken on a thread of their own: every log handed over is taken whole and in
// order, and a taking that fails ends the taking with its failure, given back to the thread that
// hands the logs over, with nothing taken after it.
#include "analyzer/outputs/logs_aside.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using analyzer::LogsAside;
using analyzer::WordLog;

// Takes `room` bytes and then fails each delivery; a small buffer, so that pieces go on as they
// are.
class LimitedSink final : public common::ByteSink {
 public:
  explicit LimitedSink(size_t room) : ByteSink(buffer_, sizeof buffer_), room_(room) {}
  const std::string& Taken() const { return taken_; }

 private:
  void Deliver(std::string_view bytes) override {
    if (taken_.size() + bytes.size() > room_) throw std::runtime_error("full");
    taken_.append(bytes);
  }
  char buffer_[1];
  size_t room_;
  std::string taken_;
};

TEST(LogsAside, TakesEveryLogInOrderUntilATakingFails) {
  // Twenty logs whose streams hold "0.", "1.", ... "19.", more than may wait at once; each is
  // taken by writing its stream.
  std::string all;
  for (int piece = 0; piece < 20; ++piece) all += std::to_string(piece) + ".";
  const struct {
    size_t room;
    std::string taken;  // what the sink holds at the end
    bool fails;
  } cases[] = {
      {all.size(), all, false},
      {7, "0.1.2.", true},  // "3." would be the 7th and 8th bytes
      {0, "", true},
  };
  for (const auto& c : cases) {
    LimitedSink sink(c.room);
    bool failed = false;
    {
      LogsAside aside([&sink](const WordLog& log) { sink.Write(log.stream.View()); });
      try {
        WordLog log;
        for (int piece = 0; piece < 20; ++piece) {
          const std::string text = std::to_string(piece) + ".";
          log.stream.EndAt(analyzer::Put(log.stream.Room(text.size()), text));
          ++log.words;
          aside.Hand(log);
          EXPECT_EQ(log.stream.Size(), 0u);
          EXPECT_EQ(log.words, 0);
        }
        aside.Finish();
      } catch (const std::runtime_error&) {
        failed = true;
      }
    }
    sink.Flush();
    EXPECT_EQ(sink.Taken(), c.taken) << c.room;
    EXPECT_EQ(failed, c.fails) << c.room;
  }
}

}  // namespace
