// A replacement of the global allocation functions for one test program:
// everything goes to malloc and free, and the nothrow forms can be made to
// fail on their Nth call from now on. Only the automation library's
// allocation tests use it, by path; every other program links the testing
// library's allocator (ZEPTestingAllocationFailure.h).
#ifndef ZEPPrtFailingAllocator_h
#define ZEPPrtFailingAllocator_h

namespace zepprtdump {

// The `n`th nothrow allocation from now (from 1) answers null; 0 disarms.
void FailNthNothrowAllocation(long n);
// Whether the armed failure has happened.
bool NothrowAllocationFailed();

}  // namespace zepprtdump

#endif
