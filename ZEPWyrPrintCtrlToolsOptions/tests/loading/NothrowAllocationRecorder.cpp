#include "NothrowAllocationRecorder.h"

#include <atomic>
#include <new>

namespace prttest {
namespace {

// Fixed storage: recording must not allocate.
constexpr long kCapacity = 256;
NothrowAllocation gRecorded[kCapacity];
std::atomic<long> gCount{0};
std::atomic<bool> gRecording{false};

void Record(const void* address, std::size_t size) {
  if (!gRecording.load()) return;
  const long index = gCount.fetch_add(1);
  if (index < kCapacity) gRecorded[index] = {address, size};
}

}  // namespace

void StartRecordingNothrowAllocations() {
  gCount.store(0);
  gRecording.store(true);
}

std::vector<NothrowAllocation> StopRecordingNothrowAllocations() {
  gRecording.store(false);
  const long count = gCount.load();
  // More than the storage holds shows as a block that cannot match anything.
  const long kept = count < kCapacity ? count : kCapacity;
  std::vector<NothrowAllocation> recorded(gRecorded, gRecorded + kept);
  if (count > kCapacity) recorded.push_back({nullptr, 0});
  return recorded;
}

}  // namespace prttest

// The memory comes from the ordinary operators, so the ordinary delete frees
// it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  void* block = nullptr;
  try {
    block = ::operator new(size);
  } catch (...) {
    return nullptr;
  }
  prttest::Record(block, size);
  return block;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  void* block = nullptr;
  try {
    block = ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
  prttest::Record(block, size);
  return block;
}
