// Memory for the large tables that a search reads all over (the dictionary, its index, the kept
// runs): a block of a large page or more is aligned to large pages and the system is asked to
// back it with them, which spares a page fault for every small page and a miss of the address
// cache for most reads. Smaller blocks come from the usual allocation.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "common/system_calls.h"

namespace common {

inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// A block of at least `bytes`, freed by FreeLargeBlock with the same count; not zeroed.
inline void* LargeBlock(size_t bytes) {
  if (bytes < kLargePageBytes) return ::operator new(bytes);
  const size_t rounded = (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  // The aligned operator new, which every system's C++ library has (not every C library has
  // aligned_alloc); it throws on failure.
  void* block = ::operator new (rounded, std::align_val_t{kLargePageBytes});
  sys::AdviseLargePages(block, rounded);
  return block;
}

inline void FreeLargeBlock(void* block, size_t bytes) {
  if (bytes < kLargePageBytes) {
    ::operator delete(block);
  } else {
    ::operator delete (block, std::align_val_t{kLargePageBytes});
  }
}

// Frees a LargeBlock of so many bytes, for a unique_ptr.
struct LargeBlockFree {
  size_t bytes;
  void operator()(void* block) const { FreeLargeBlock(block, bytes); }
};

template <typename T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) {}

  T* allocate(size_t count) { return static_cast<T*>(LargeBlock(count * sizeof(T))); }
  void deallocate(T* block, size_t count) { FreeLargeBlock(block, count * sizeof(T)); }
  bool operator==(const LargePageAllocator&) const = default;
};

template <typename T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace common
