/*
 * Keeps address and size of nothrow allocations in a fixed array while a flag is up, each at the
 * index an atomic counter hands it. Stopping lowers the flag, then copies the filled part into a
 * vector.
 */
#include "ZEPTestingAllocationRecorder.h"

#include <atomic>

#include "ZEPTestingAllocationHooks.h"

namespace zeptesting {

namespace {

// Fixed storage: the record is kept from inside the allocation function.
constexpr long kCapacity = 256;
NothrowAllocation gRecorded[kCapacity];
std::atomic<long> gCount{0};
std::atomic<bool> gRecording{false};

}  // namespace

void StartRecordingNothrowAllocations() {
  gCount.store(0);
  gRecording.store(true);
}

std::vector<NothrowAllocation> StopRecordingNothrowAllocations() {
  gRecording.store(false);
  const long count = gCount.load();
  const long kept = count < kCapacity ? count : kCapacity;
  std::vector<NothrowAllocation> recorded(gRecorded, gRecorded + kept);
  // After 300 allocations the first 256 are copied and this entry makes 257.
  if (count > kCapacity) recorded.push_back({nullptr, 0});
  return recorded;
}

namespace allocationhooks {

void RecordNothrowAllocation(const void* block, std::size_t size) noexcept {
  if (!gRecording.load()) return;
  const long index = gCount.fetch_add(1);
  if (index < kCapacity) gRecorded[index] = {block, size};
}

}  // namespace allocationhooks

}  // namespace zeptesting
