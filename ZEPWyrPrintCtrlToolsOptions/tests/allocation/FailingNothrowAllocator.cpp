#include "FailingNothrowAllocator.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace prttest {
namespace {

std::atomic<long> gFailAt{0};  // 0: not armed
std::atomic<long> gCalls{0};
std::atomic<bool> gInjected{false};

bool ShouldFail() {
  if (gFailAt.load() == 0) return false;
  if (gCalls.fetch_add(1) + 1 != gFailAt.load()) return false;
  gInjected.store(true);
  return true;
}

}  // namespace

void ArmAllocationFailure(long nth) {
  gCalls.store(0);
  gInjected.store(false);
  gFailAt.store(nth);
}

void DisarmAllocationFailure() { gFailAt.store(0); }

bool AllocationFailureInjected() { return gInjected.load(); }

long NothrowAllocationsSinceArming() { return gCalls.load(); }

}  // namespace prttest

// The memory comes from the ordinary operators, so the ordinary delete frees
// it (and a sanitizer sees matching pairs).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (prttest::ShouldFail()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (prttest::ShouldFail()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
