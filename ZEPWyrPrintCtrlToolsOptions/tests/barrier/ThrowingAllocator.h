// This test program replaces the global allocation functions (on malloc and
// free). While a ScopedThrowingAllocation is alive, the throwing forms of
// operator new throw std::bad_alloc once the allowed number of them has been
// used up, as they do when memory runs out; the nothrow forms never fail.
#ifndef ThrowingAllocator_h
#define ThrowingAllocator_h

namespace prttest {

class ScopedThrowingAllocation {
 public:
  // The first `allowed` throwing allocations in scope succeed, every later
  // one throws.
  explicit ScopedThrowingAllocation(long allowed);
  ~ScopedThrowingAllocation();
  ScopedThrowingAllocation(const ScopedThrowingAllocation&) = delete;
  ScopedThrowingAllocation& operator=(const ScopedThrowingAllocation&) = delete;

  // Whether an allocation has thrown in scope.
  bool Thrown() const;
};

}  // namespace prttest

#endif
