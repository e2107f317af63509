// This test program replaces the global allocation and deallocation
// functions to count allocations and remember what was freed, while asked to.
#ifndef CountingAllocator_h
#define CountingAllocator_h

namespace prttest {

void StartCounting();
void StopCounting();
// Allocations of any form since StartCounting.
long AllocationsCounted();
// Whether `p` was freed since StartCounting.
bool WasFreed(const void* p);

}  // namespace prttest

#endif
