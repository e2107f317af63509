// Allocation failure for tests: this program replaces the global nothrow
// allocation functions, which every allocation of the library that may fail
// goes through. By default they allocate normally.
#ifndef FailingAllocator_h
#define FailingAllocator_h

namespace zeptest {

// From now on, the first `allowed` nothrow allocations succeed and every
// later one yields null.
void FailNothrowAllocationsAfter(long allowed);
// Back to normal allocation.
void StopFailingAllocations();

// Fails nothrow allocations while in scope.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(long allowed = 0) { FailNothrowAllocationsAfter(allowed); }
  ~ScopedAllocationFailure() { StopFailingAllocations(); }
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
};

}  // namespace zeptest

#endif
