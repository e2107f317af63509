#include "FailingAllocator.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// Negative: no failure. Otherwise the number of nothrow allocations that may
// still succeed.
std::atomic<long> allowedAllocations{-1};

bool NextAllocationFails() {
  long allowed = allowedAllocations.load();
  while (allowed >= 0) {
    if (allowed == 0) return true;
    if (allowedAllocations.compare_exchange_weak(allowed, allowed - 1)) return false;
  }
  return false;
}

}  // namespace

namespace zeptest {

void FailNothrowAllocationsAfter(long allowed) { allowedAllocations.store(allowed); }
void StopFailingAllocations() { allowedAllocations.store(-1); }

}  // namespace zeptest

// The replacements take their memory from the ordinary operator new, so the
// ordinary operator delete (and the sanitizer's bookkeeping) matches it.
__attribute__((visibility("default"))) void* operator new(std::size_t size,
                                                          const std::nothrow_t&) noexcept {
  if (NextAllocationFails()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

__attribute__((visibility("default"))) void* operator new[](std::size_t size,
                                                            const std::nothrow_t&) noexcept {
  if (NextAllocationFails()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
