// Test seam: allocations that fail on demand.
//
// For tests only, in a program that links the VN4CORETestingAllocator
// object library, which replaces the program's global allocation functions
// (a program without it does not link). By default every allocation
// succeeds.
//
// Every allocation of the component and the stand-in that may fail goes
// through the nothrow forms, so their failure is swept the way SQLite sweeps
// its faults: fail the Nth for N = 1, 2, ... until a run meets no failure.
//
//   for (long n = 1;; ++n) {
//     zeptesting::FailNthNothrowAllocation(n);
//     const long result = Operation();
//     zeptesting::StopFailingNothrowAllocations();
//     if (!zeptesting::NothrowAllocationFailed()) break;  // ran through
//     ... expect an allowed failure and nothing handed out ...
//   }
//
// Arming and reading the plan is safe from several threads; the plan is one
// for the whole program.
#ifndef ZEPTestingAllocationFailure_h
#define ZEPTestingAllocationFailure_h

namespace zeptesting {

// The nothrow forms. Each call arms a new plan, counting from its own call:
// - only the `n`th nothrow allocation from now (1: the next) answers null;
//   n <= 0 stops failing;
void FailNthNothrowAllocation(long n);
// - the first `allowed` nothrow allocations from now succeed and every later
//   one answers null.
void FailNothrowAllocationsAfter(long allowed);
// No nothrow allocation fails any more; what happened under the plan can
// still be read.
void StopFailingNothrowAllocations();
// Whether the plan armed last has failed an allocation.
bool NothrowAllocationFailed();
// The nothrow allocations asked for since the plan was armed (the failed
// ones included), until it was stopped.
long NothrowAllocationsSinceArming();

// Fails the nothrow forms after `allowed` allocations while in scope.
class ScopedNothrowAllocationFailure {
 public:
  explicit ScopedNothrowAllocationFailure(long allowed = 0) {
    FailNothrowAllocationsAfter(allowed);
  }
  ~ScopedNothrowAllocationFailure() { StopFailingNothrowAllocations(); }
  ScopedNothrowAllocationFailure(const ScopedNothrowAllocationFailure&) = delete;
  ScopedNothrowAllocationFailure& operator=(const ScopedNothrowAllocationFailure&) = delete;
};

// The throwing forms failing: while in scope, after the first `allowed`
// allocations of the throwing forms (operator new and new[]), each throws
// std::bad_alloc, as when memory runs out; the nothrow forms keep working.
// Scopes (of this class and the next) do not nest.
class ScopedThrowingAllocationFailure {
 public:
  explicit ScopedThrowingAllocationFailure(long allowed = 0);
  ~ScopedThrowingAllocationFailure();
  ScopedThrowingAllocationFailure(const ScopedThrowingAllocationFailure&) = delete;
  ScopedThrowingAllocationFailure& operator=(const ScopedThrowingAllocationFailure&) = delete;

  // Whether an allocation has failed in scope.
  bool Failed() const;
};

// Memory running out, for every form: while in scope, after the first
// `allowed` allocations of any form, operator new throws std::bad_alloc and
// the nothrow forms answer null.
class ScopedExhaustedMemory {
 public:
  explicit ScopedExhaustedMemory(long allowed = 0);
  ~ScopedExhaustedMemory();
  ScopedExhaustedMemory(const ScopedExhaustedMemory&) = delete;
  ScopedExhaustedMemory& operator=(const ScopedExhaustedMemory&) = delete;

  // Whether an allocation has failed in scope.
  bool Failed() const;
};

}  // namespace zeptesting

#endif
