/*
 * Keeps a count of allocations and a list of freed addresses, which the allocation hooks update
 * while one flag is up. Starting resets both counters before it raises the flag; stopping only
 * lowers it, so the results can be read until the next start.
 */
#include "ZEPTestingAllocationCounter.h"

#include <atomic>

#include "ZEPTestingAllocationHooks.h"

namespace zeptesting {

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
// Fixed storage: the record is kept from inside the deallocation function.
constexpr int kFreedSlots = 4096;
std::atomic<const void*> gFreed[kFreedSlots];
std::atomic<int> gFreedCount{0};

}  // namespace

void StartCountingAllocations() {
  gAllocations.store(0);
  gFreedCount.store(0);
  gCounting.store(true);
}

void StopCountingAllocations() { gCounting.store(false); }

long AllocationsCounted() { return gAllocations.load(); }

bool WasFreedWhileCounting(const void* block) {
  // The counter runs on past the table: after 5000 releases it is 5000, and the search stops at
  // slot 4096.
  const int count = gFreedCount.load() < kFreedSlots ? gFreedCount.load() : kFreedSlots;
  for (int i = 0; i < count; ++i) {
    if (gFreed[i].load() == block) return true;
  }
  return false;
}

namespace allocationhooks {

void CountAllocation() noexcept {
  if (gCounting.load()) gAllocations.fetch_add(1);
}

void CountRelease(const void* block) noexcept {
  if (!gCounting.load()) return;
  const int slot = gFreedCount.fetch_add(1);
  if (slot < kFreedSlots) gFreed[slot].store(block);
}

}  // namespace allocationhooks

}  // namespace zeptesting
