/*
 * Decides for each allocation whether it is to fail, by two plans kept in atomics. One numbers the
 * nothrow allocations since arming and fails a range of them; the other is a budget of allocations
 * that may still succeed, spent by the throwing forms and, when every form is covered, by the
 * nothrow ones too. Both scoped classes here share that one budget.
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

// Exhaustion: negative is none; otherwise how many allocations (of the
// throwing forms, or of every form) may still succeed.
std::atomic<long> gRemaining{-1};
std::atomic<bool> gEveryForm{false};
std::atomic<bool> gExhaustionFailed{false};

void Exhaust(long allowed, bool everyForm) {
  // The old budget is taken down first and the new one stored last, once the flags that go with it
  // are set.
  gRemaining.store(-1);
  gExhaustionFailed.store(false);
  gEveryForm.store(everyForm);
  gRemaining.store(allowed < 0 ? 0 : allowed);
}

// Counts one allocation against the exhaustion; false when it is to fail.
bool WithinExhaustion() noexcept {
  long remaining = gRemaining.load();
  while (remaining >= 0) {
    if (remaining == 0) {
      gExhaustionFailed.store(true);
      return false;
    }
    // A failed exchange reloads `remaining` and the loop decides again, so threads that race
    // cannot take the budget below 0, which would mean no plan.
    if (gRemaining.compare_exchange_weak(remaining, remaining - 1)) {
      return true;
    }
  }
  return true;
}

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
  // With `allowed` 2 the range starts at the third allocation; a negative count is taken as 0.
  Arm(allowed < 0 ? 1 : allowed + 1, std::numeric_limits<long>::max());
}

void StopFailingNothrowAllocations() { gFirstFailing.store(0); }

bool NothrowAllocationFailed() { return gNothrowFailed.load(); }

long NothrowAllocationsSinceArming() { return gNothrowCalls.load(); }

ScopedThrowingAllocationFailure::ScopedThrowingAllocationFailure(long allowed) {
  Exhaust(allowed, false);
}

ScopedThrowingAllocationFailure::~ScopedThrowingAllocationFailure() { gRemaining.store(-1); }

bool ScopedThrowingAllocationFailure::Failed() const { return gExhaustionFailed.load(); }

ScopedExhaustedMemory::ScopedExhaustedMemory(long allowed) { Exhaust(allowed, true); }

ScopedExhaustedMemory::~ScopedExhaustedMemory() { gRemaining.store(-1); }

bool ScopedExhaustedMemory::Failed() const { return gExhaustionFailed.load(); }

namespace allocationhooks {

bool NothrowAllocationMaySucceed() noexcept {
  const long first = gFirstFailing.load();
  if (first != 0) {
    const long call = gNothrowCalls.fetch_add(1) + 1;
    if (call >= first && call <= gLastFailing.load()) {
      gNothrowFailed.store(true);
      return false;
    }
  }
  // Only an allocation that the nothrow plan lets through is charged to the budget.
  return !gEveryForm.load() || WithinExhaustion();
}

bool ThrowingAllocationMaySucceed() noexcept { return WithinExhaustion(); }

}  // namespace allocationhooks

}  // namespace zeptesting
