// The word stream written on a thread of its own: every piece handed over reaches the sink whole
// and in order, and a sink that fails ends the writing with its failure, given back to the thread
// that hands the pieces over, with nothing written after it.
#include "stream_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using analyzer::StreamWriter;
using analyzer::TextBuffer;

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

TEST(StreamWriter, WritesEveryPieceInOrderUntilTheSinkFails) {
  // Twenty pieces "0.", "1.", ... "19.", more than may wait at once.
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
      StreamWriter writer(sink);
      try {
        for (int piece = 0; piece < 20; ++piece) {
          TextBuffer lines;
          const std::string text = std::to_string(piece) + ".";
          char* const at = lines.Room(text.size());
          lines.EndAt(analyzer::Put(at, text));
          writer.Hand(lines);
          EXPECT_EQ(lines.Size(), 0u);
        }
        writer.Finish();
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
