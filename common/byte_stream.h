// Buffered byte streams. Parsers and scanners read a ByteSource and write a ByteSink; the file
// layer (files.h) and memory (for tests and fuzzing) stand behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

class ByteSource {
 public:
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // True when no byte is left; refills the window from the device first.
  bool AtEnd() { return next_ == end_ && !Refill(); }
  // The next byte without taking it; only after AtEnd() said false.
  char Peek() const { return *next_; }
  // Takes the next byte; only after AtEnd() said false.
  char Take() { return *next_++; }
  // The bytes of the current window, and taking a count of them at once.
  std::string_view Window() const { return {next_, static_cast<size_t>(end_ - next_)}; }
  void Skip(size_t count) { next_ += count; }
  // How many bytes the source held when it was opened, where that is known (0 where not): for
  // sizing tables, never for deciding anything.
  size_t SizeHint() const { return sizeHint_; }

 protected:
  ByteSource() = default;
  ~ByteSource() = default;
  void SetSizeHint(size_t bytes) { sizeHint_ = bytes; }
  void SetWindow(const char* begin, const char* end) {
    next_ = begin;
    end_ = end;
  }
  // Makes a new non-empty window and returns true, or returns false at the end.
  virtual bool Refill() = 0;

 private:
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  size_t sizeHint_ = 0;
};

// Bytes already in memory.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) {
    SetWindow(bytes.data(), bytes.data() + bytes.size());
    SetSizeHint(bytes.size());
  }

 private:
  bool Refill() override { return false; }
};

// An output that also takes bytes at offsets from its start, from several threads at once (a
// regular file, memory), beside its stream, which takes nothing while bytes are placed.
class PlacedBytes {
 public:
  // The offset the stream's next byte would take: where placed bytes may begin.
  virtual uint64_t StreamEnd() const = 0;
  // Writes the bytes at offset, counting in `written` those in place; a failed write is the fatal
  // stop of the output, thrown with `written` short of the bytes.
  virtual void WriteAt(std::string_view bytes, uint64_t offset, size_t& written) = 0;
  // Once no WriteAt runs: the output ends at `end`, cut there, and its stream goes on from there.
  virtual void EndAt(uint64_t end) = 0;
  // Where the stream, writing the same bytes in order, would have met a write failing at
  // `failedAt`: the end of the block it hands on at once that holds that byte.
  virtual uint64_t FailureMetAt(uint64_t failedAt) const = 0;

 protected:
  ~PlacedBytes() = default;
};

class ByteSink {
 public:
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  void Put(char byte) {
    if (used_ == capacity_) Drain();
    buffer_[used_++] = byte;
  }
  void Write(std::string_view bytes) {
    if (bytes.size() <= capacity_ - used_) {
      std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteAcross(bytes);
    }
  }
  // Hands every buffered byte to the device.
  void Flush() { Drain(); }
  // A sink that a person watches wants each line handed on as soon as it ends.
  bool FlushesLines() const { return flushLines_; }
  // Where the device also takes bytes at offsets: flushes what is buffered and gives the side
  // that takes them; none where it does not (a pipe, a terminal, a device).
  virtual PlacedBytes* Placed() { return nullptr; }

 protected:
  ByteSink(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  ~ByteSink() = default;
  // Takes the bytes whole, or stops the program.
  virtual void Deliver(std::string_view bytes) = 0;
  size_t Pending() const { return used_; }
  // Forgets what is buffered (after the device has failed for good).
  void Discard() { used_ = 0; }
  void SetLineFlush(bool on) { flushLines_ = on; }

 private:
  void Drain();
  void WriteAcross(std::string_view bytes);

  char* buffer_;
  size_t capacity_;
  size_t used_ = 0;
  bool flushLines_ = false;
};

// Collects everything written, for tests and fuzzing.
class MemorySink final : public ByteSink {
 public:
  MemorySink() : ByteSink(buffer_, sizeof buffer_) {}
  const std::string& Bytes() {
    Flush();
    return bytes_;
  }

 private:
  void Deliver(std::string_view bytes) override { bytes_.append(bytes); }

  char buffer_[4096];
  std::string bytes_;
};

}  // namespace common
