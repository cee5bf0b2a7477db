// Outfile's bytes of several searches' stretches, each written in its place on a search's thread
// as soon as the sizes of the stretches before it are known, so that no one thread copies every
// stretch (the system may still take one file's writes one at a time). Stretches are placed one
// after another in the text's order, by whichever thread finds the next one searched, and each is
// written by the thread that placed it; a stretch that a stop ends is the last placed. The thread
// that takes the stretches back in order waits for each to be written, and the output ends after
// the last taken back or, where a write failed, at the first byte not written: what one search
// writing in order would leave.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/byte_stream.h"

namespace analyzer {

class PlacedText {
 public:
  // The stretches follow what the output's stream holds; up to `stretchesOut` of them are out at
  // once (searched or not, and not taken back).
  PlacedText(common::PlacedBytes& output, size_t stretchesOut);

  // From a search's thread, once stretch `number` (0 for the first) is searched: its bytes, which
  // stay as they are until it is taken back; `last` where a stop ends the text in it.
  void Searched(size_t number, std::string_view bytes, bool last);
  // The first failed write of the run: where its stretch begins, where its first byte not
  // written stands, and its fatal stop.
  struct Failure {
    uint64_t stretchStart = 0, failedAt = 0;
    std::exception_ptr stop;
  };
  // Waits until the stretch's bytes are written, in the order the stretches were handed over;
  // false where its write failed, the first failure of the run, which it then gives.
  bool TakeBack(size_t number, Failure& failure);
  // Once no search writes any more: ends the output after the stretches taken back, or at the
  // place of the failed write taken back.
  void End();

 private:
  enum class State { kOut, kSearched, kPlaced, kWritten, kFailed };
  struct Slot {
    size_t number = 0;
    State state = State::kOut;
    std::string_view bytes;
    bool last = false;
    uint64_t offset = 0;
  };
  Slot& SlotOf(size_t number) { return slots_[number % slots_.size()]; }
  // Places every stretch that can be, from the next one on; the first and the end of those
  // placed.
  std::pair<size_t, size_t> PlaceSearched();
  void Write(Slot& slot);

  common::PlacedBytes& output_;
  std::mutex mutex_;
  std::condition_variable written_;
  std::vector<Slot> slots_;  // a ring by the stretches' numbers
  size_t nextPlaced_ = 0;
  uint64_t placeAt_;       // where the next stretch placed begins
  bool closed_ = false;    // a stop or a failed write: nothing more is placed
  uint64_t takenBackEnd_;  // where the last stretch taken back ends
  // The failed write of the lowest place.
  Failure failure_;
  bool failureTakenBack_ = false;
};

}  // namespace analyzer
