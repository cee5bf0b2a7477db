/*
 * Hands out offsets under one mutex but writes the bytes outside it, so writes can overlap while
 * offsets stay in stretch order without gaps. Searched fills a slot, then places and writes
 * whatever is ready; TakeBack sleeps until that slot is written or failed. End takes no lock, so
 * it must come after the last write.
 */
#include "analyzer/job/placed_text.h"

#include <utility>

namespace analyzer {

PlacedText::PlacedText(common::PlacedBytes& output, size_t stretchesOut)
    : output_(output),
      slots_(stretchesOut),
      placeAt_(output.StreamEnd()),
      takenBackEnd_(placeAt_) {}

void PlacedText::Searched(size_t number, std::string_view bytes, bool last) {
  std::pair<size_t, size_t> placed;
  {
    const std::lock_guard lock(mutex_);
    SlotOf(number) = {.number = number, .state = State::kSearched, .bytes = bytes, .last = last};
    placed = PlaceSearched();
  }
  // The slots placed are this thread's until their state says they are written.
  for (size_t n = placed.first; n < placed.second; ++n) Write(SlotOf(n));
}

std::pair<size_t, size_t> PlacedText::PlaceSearched() {
  const size_t first = nextPlaced_;
  // If stretch 1 (5 bytes) is searched before stretch 0 (10 bytes), its thread gets the empty
  // range {0, 0}. The thread of stretch 0 then gets {0, 2} and writes both, stretch 1 starting 10
  // bytes after stretch 0.
  while (!closed_) {
    Slot& slot = SlotOf(nextPlaced_);
    if (slot.number != nextPlaced_ || slot.state != State::kSearched) break;
    slot.state = State::kPlaced;
    slot.offset = placeAt_;
    placeAt_ += slot.bytes.size();
    closed_ = slot.last;
    ++nextPlaced_;
  }
  return {first, nextPlaced_};
}

void PlacedText::Write(Slot& slot) {
  size_t written = 0;
  std::exception_ptr failure;
  try {
    output_.WriteAt(slot.bytes, slot.offset, written);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    slot.state = failure ? State::kFailed : State::kWritten;
    const uint64_t failedAt = slot.offset + written;
    // Writes finish in no fixed order, so a later failure at a lower offset replaces the one kept.
    if (failure && (!failure_.stop || failedAt < failure_.failedAt)) {
      failure_ = {slot.offset, failedAt, failure};
    }
    // Stretches already placed are still written, but later ones stay kSearched: taking one of
    // those back would wait forever.
    closed_ = closed_ || failure;
  }
  written_.notify_all();
}

bool PlacedText::TakeBack(size_t number, Failure& failure) {
  std::unique_lock lock(mutex_);
  Slot& slot = SlotOf(number);
  written_.wait(lock, [&] {
    return slot.number == number && (slot.state == State::kWritten || slot.state == State::kFailed);
  });
  // Every stretch before it was written: its failure is the one of the lowest place.
  if (slot.state == State::kFailed) {
    failureTakenBack_ = true;
    failure = failure_;
    return false;
  }
  slot.state = State::kOut;
  takenBackEnd_ = slot.offset + slot.bytes.size();
  return true;
}

void PlacedText::End() {
  output_.EndAt(failureTakenBack_ ? failure_.failedAt : takenBackEnd_);
}

}  // namespace analyzer
