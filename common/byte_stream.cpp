#include "common/byte_stream.h"

#include <cstring>

namespace common {

// Fills the buffer, hands it on, and goes on until every byte is taken; a piece no smaller than the
// whole buffer goes on as it is, after what waits, so that it is not copied on the way.
void ByteSink::WriteAcross(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == capacity_) Drain();
    if (used_ == 0 && bytes.size() >= capacity_) {
      Deliver(bytes);
      return;
    }
    const size_t taken = std::min(capacity_ - used_, bytes.size());
    std::memcpy(buffer_ + used_, bytes.data(), taken);
    used_ += taken;
    bytes.remove_prefix(taken);
  }
}

void ByteSink::Drain() {
  if (used_ == 0) return;
  const size_t count = used_;
  used_ = 0;
  Deliver({buffer_, count});
}

}  // namespace common
