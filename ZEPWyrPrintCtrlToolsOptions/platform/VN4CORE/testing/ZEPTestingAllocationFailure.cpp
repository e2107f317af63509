/*
 * Holds process-wide atomic counters that decide which memory allocations fail in a test. Two
 * independent mechanisms exist: a plan that fails a numbered range of nothrow allocations, and an
 * allowance after which every allocation is refused. Tests set them, and the functions in
 * allocationhooks answer from them.
 */
#include "ZEPTestingAllocationFailure.h"

#include <atomic>
#include <limits>

#include "ZEPTestingAllocationHooks.h"

namespace zeptesting {

namespace {

// The nothrow plan: the allocations numbered first..last since arming fail;
// first 0 is no plan.
std::atomic<long> gFirstFailing{0};
std::atomic<long> gLastFailing{0};
std::atomic<long> gNothrowCalls{0};
std::atomic<bool> gNothrowFailed{false};

// Exhaustion: negative is none; otherwise how many allocations of any form
// may still succeed.
std::atomic<long> gRemaining{-1};

// `first` is cleared before and set after the rest, so a call starting meanwhile sees no plan
// instead of a half-set one.
void Arm(long first, long last) {
  gFirstFailing.store(0);
  gNothrowCalls.store(0);
  gNothrowFailed.store(false);
  gLastFailing.store(last);
  gFirstFailing.store(first);
}

}  // namespace

void FailNthNothrowAllocation(long n) {
  if (n <= 0) {
    StopFailingNothrowAllocations();
    return;
  }
  Arm(n, n);
}

void FailNothrowAllocationsAfter(long allowed) {
  // With 2 allowed, the range starts at 3 and has no practical end.
  Arm(allowed < 0 ? 1 : allowed + 1, std::numeric_limits<long>::max());
}

// The call count and the failure flag stay readable until the next arming.
void StopFailingNothrowAllocations() { gFirstFailing.store(0); }

bool NothrowAllocationFailed() { return gNothrowFailed.load(); }

long NothrowAllocationsSinceArming() { return gNothrowCalls.load(); }

ScopedExhaustedMemory::ScopedExhaustedMemory(long allowed) {
  // A negative number is raised to 0, because stored as it is it would mean no limit.
  gRemaining.store(allowed < 0 ? 0 : allowed);
}

ScopedExhaustedMemory::~ScopedExhaustedMemory() { gRemaining.store(-1); }

namespace allocationhooks {

bool NothrowAllocationMaySucceed() noexcept {
  const long first = gFirstFailing.load();
  if (first == 0) {
    return true;
  }
  // Numbers start at 1: with the range 3..3, calls 1 and 2 succeed, 3 fails and 4 succeeds again.
  const long call = gNothrowCalls.fetch_add(1) + 1;
  if (call < first || call > gLastFailing.load()) {
    return true;
  }
  gNothrowFailed.store(true);
  return false;
}

bool AnyAllocationMaySucceed() noexcept {
  long remaining = gRemaining.load();
  while (remaining >= 0) {
    if (remaining == 0) {
      return false;
    }
    // A failed exchange reloads `remaining` and the loop tests it again, so threads racing for the
    // last allowance cannot push the count below 0, which would lift the limit.
    if (gRemaining.compare_exchange_weak(remaining, remaining - 1)) {
      return true;
    }
  }
  return true;
}

}  // namespace allocationhooks

}  // namespace zeptesting
