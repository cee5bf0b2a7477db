// A source that gives its bytes a few at a time, so that characters are cut between windows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "common/byte_stream.h"

namespace testing_support {

class ChunkedSource final : public common::ByteSource {
 public:
  ChunkedSource(std::string_view bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}

 private:
  bool Refill() override {
    if (bytes_.empty()) return false;
    const size_t count = std::min(chunk_, bytes_.size());
    SetWindow(bytes_.data(), bytes_.data() + count);
    bytes_.remove_prefix(count);
    return true;
  }
  std::string_view bytes_;
  size_t chunk_;
};

}  // namespace testing_support
