// Failure of the throwing allocation functions for tests: this program
// replaces the global operator new and delete (on malloc and free). By
// default they allocate normally; on demand operator new throws
// std::bad_alloc, as it does when memory runs out.
#ifndef ThrowingAllocator_h
#define ThrowingAllocator_h

namespace zeptest {

// Throws std::bad_alloc from the throwing operator new while in scope, after
// the first `allowed` allocations made in scope.
class ScopedThrowingAllocation {
 public:
  explicit ScopedThrowingAllocation(long allowed = 0);
  ~ScopedThrowingAllocation();
  ScopedThrowingAllocation(const ScopedThrowingAllocation&) = delete;
  ScopedThrowingAllocation& operator=(const ScopedThrowingAllocation&) = delete;
};

}  // namespace zeptest

#endif
