// Test seam: counting allocations and the blocks freed.
//
// For tests only, in a program that links the VN4CORETestingAllocator
// object library (see ZEPTestingAllocationFailure.h). While counting, every
// allocation of any form is counted and the address of every block freed is
// kept (the first 4096), so a test can tell that an operation allocated
// nothing, or that an object was deleted exactly when expected.
//
//   zeptesting::StartCountingAllocations();
//   adaptor->Release();
//   zeptesting::StopCountingAllocations();
//   EXPECT_TRUE(zeptesting::WasFreedWhileCounting(adaptor));
#ifndef ZEPTestingAllocationCounter_h
#define ZEPTestingAllocationCounter_h

namespace zeptesting {

// Starts afresh: nothing counted, nothing freed yet.
void StartCountingAllocations();
void StopCountingAllocations();
// Allocations of any form between the start and the stop (or now).
long AllocationsCounted();
// Whether `block` was freed between the start and the stop (or now).
bool WasFreedWhileCounting(const void* block);

}  // namespace zeptesting

#endif
