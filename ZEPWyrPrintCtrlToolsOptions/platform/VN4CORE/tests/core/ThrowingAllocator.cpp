/*
 * Replaces the global non-aligned operator new and delete with malloc and free, and lets a test
 * make operator new throw after a chosen number of allocations. Both throwing forms go through
 * Allocate, which first asks NextAllocationThrows whether the shared budget is spent.
 * ScopedThrowingAllocation sets that budget and its destructor sets it back to unlimited. The
 * budget is one counter for the whole process, so allocations on other threads draw on it too.
 */
#include "ThrowingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Negative: no failure. Otherwise the number of allocations that may still
// succeed.
std::atomic<long> allowedAllocations{-1};

bool NextAllocationThrows() {
  long allowed = allowedAllocations.load();
  // A failed exchange reloads allowed, so the loop judges the current value again. From 2 the
  // counter goes to 1 and 0, and the third allocation throws; it stays at 0, so later ones throw
  // too.
  while (allowed >= 0) {
    if (allowed == 0) return true;
    if (allowedAllocations.compare_exchange_weak(allowed, allowed - 1)) return false;
  }
  return false;
}

void* Allocate(std::size_t size) {
  if (NextAllocationThrows()) throw std::bad_alloc();
  // malloc(0) may return null, which the next check would take for exhausted memory.
  void* memory = std::malloc(size != 0 ? size : 1);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

namespace zeptest {

ScopedThrowingAllocation::ScopedThrowingAllocation(long allowed) {
  allowedAllocations.store(allowed);
}
ScopedThrowingAllocation::~ScopedThrowingAllocation() { allowedAllocations.store(-1); }

}  // namespace zeptest

// Every non-aligned form is replaced, so that each block is freed by the
// function family that allocated it (malloc and free underneath).
__attribute__((visibility("default"))) void* operator new(std::size_t size) {
  return Allocate(size);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t size) {
  return Allocate(size);
}
__attribute__((visibility("default"))) void operator delete(void* memory) noexcept {
  std::free(memory);
}
__attribute__((visibility("default"))) void operator delete[](void* memory) noexcept {
  std::free(memory);
}
__attribute__((visibility("default"))) void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
__attribute__((visibility("default"))) void operator delete[](void* memory,
                                                              std::size_t) noexcept {
  std::free(memory);
}
__attribute__((visibility("default"))) void operator delete(void* memory,
                                                            const std::nothrow_t&) noexcept {
  std::free(memory);
}
__attribute__((visibility("default"))) void operator delete[](void* memory,
                                                              const std::nothrow_t&) noexcept {
  std::free(memory);
}
