// This test program replaces the global nothrow allocation functions, which
// every allocation of the component that may fail goes through. When armed,
// exactly the Nth nothrow allocation from then on yields null.
#ifndef FailingNothrowAllocator_h
#define FailingNothrowAllocator_h

namespace prttest {

void ArmAllocationFailure(long nth);
void DisarmAllocationFailure();
// Whether the armed failure has happened since the last arming.
bool AllocationFailureInjected();
// The nothrow allocations asked for since the last arming, the failed one
// included.
long NothrowAllocationsSinceArming();

}  // namespace prttest

#endif
