/*
 * Routes the replaced global new and delete operators through one malloc/free pair which, between
 * StartCounting and StopCounting, counts allocation requests and records freed addresses. The
 * flag, counters and address table are shared by the whole program, so requests from other threads
 * count too. Results stay readable after StopCounting, until the next StartCounting resets the
 * counters.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace prttest {
namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
// A small fixed record of freed addresses: the tests free only a few objects
// while counting, and the record itself must not allocate.
constexpr int kFreedSlots = 4096;
std::atomic<const void*> gFreed[kFreedSlots];
std::atomic<int> gFreedCount{0};

void* Allocate(std::size_t size) {
  // Counted before malloc runs, so a request that fails is included.
  if (gCounting.load()) gAllocations.fetch_add(1);
  // A zero size becomes one byte: malloc(0) may return null, which operator new would report as
  // bad_alloc.
  return std::malloc(size ? size : 1);
}

void Free(void* p) {
  if (!p) return;
  if (gCounting.load()) {
    const int slot = gFreedCount.fetch_add(1);
    if (slot < kFreedSlots) gFreed[slot].store(p);
  }
  std::free(p);
}

}  // namespace

void StartCounting() {
  // Only the counters are reset; old addresses stay in gFreed, outside the range WasFreed
  // searches.
  gAllocations.store(0);
  gFreedCount.store(0);
  gCounting.store(true);
}
void StopCounting() { gCounting.store(false); }
long AllocationsCounted() { return gAllocations.load(); }
bool WasFreed(const void* p) {
  const int count = gFreedCount.load() < kFreedSlots ? gFreedCount.load() : kFreedSlots;
  for (int i = 0; i < count; ++i)
    if (gFreed[i].load() == p) return true;
  return false;
}

}  // namespace prttest

void* operator new(std::size_t size) {
  if (void* p = prttest::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = prttest::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return prttest::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return prttest::Allocate(size);
}
void operator delete(void* p) noexcept { prttest::Free(p); }
void operator delete[](void* p) noexcept { prttest::Free(p); }
void operator delete(void* p, std::size_t) noexcept { prttest::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { prttest::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { prttest::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { prttest::Free(p); }
