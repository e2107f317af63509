/*
 * Routes the program's global new and delete through malloc and free, with a countdown that
 * decides when the throwing forms fail. A scope object sets the countdown and its destructor puts
 * it back to -1. All threads share the one counter, and scopes do not nest: the end of an inner
 * one disarms the outer.
 */
#include "ThrowingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace prttest {
namespace {

// Negative: not armed. Otherwise the throwing allocations still allowed.
std::atomic<long> gAllowed{-1};
std::atomic<bool> gThrown{false};

// malloc(0) may return null, which callers would take for exhausted memory, so a zero size asks
// for one byte.
void* AllocateOrNull(std::size_t size) { return std::malloc(size != 0 ? size : 1); }

void* AllocateOrThrow(std::size_t size) {
  long allowed = gAllowed.load();
  while (allowed >= 0) {
    if (allowed == 0) {
      gThrown.store(true);
      throw std::bad_alloc();
    }
    // A failed exchange reloads the count into allowed, so zero is tested again and two threads
    // cannot both take the last permit. Starting from 2, the count goes to 1, then 0, and the
    // third call throws.
    if (gAllowed.compare_exchange_weak(allowed, allowed - 1)) break;
  }
  // When malloc itself fails the caller still gets bad_alloc, but gThrown stays unset: it reports
  // injected failures only.
  void* memory = AllocateOrNull(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

ScopedThrowingAllocation::ScopedThrowingAllocation(long allowed) {
  gThrown.store(false);
  gAllowed.store(allowed);
}

ScopedThrowingAllocation::~ScopedThrowingAllocation() { gAllowed.store(-1); }

bool ScopedThrowingAllocation::Thrown() const { return gThrown.load(); }

}  // namespace prttest

void* operator new(std::size_t size) { return prttest::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return prttest::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return prttest::AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return prttest::AllocateOrNull(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
