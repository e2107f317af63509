// The allocation tests' replacement of the global allocation functions:
// every form allocates with malloc and frees with free, and the nothrow
// forms can be made to fail on their Nth call from now on.
#ifndef ZEPPrtAutomationFailingAllocator_h
#define ZEPPrtAutomationFailingAllocator_h

namespace zepprtautomation {

// The `n`th nothrow allocation from now (from 1) answers null; 0 disarms.
void FailNthNothrowAllocation(long n);
// Whether the armed failure has happened.
bool NothrowAllocationFailed();

}  // namespace zepprtautomation

#endif
