// This test program replaces the global nothrow allocation functions, which
// the component and the object model use for every allocation that may fail
// (class metadata of adaptors among them). While recording, the address of
// each block they hand out is kept, in order.
#ifndef NothrowAllocationRecorder_h
#define NothrowAllocationRecorder_h

#include <cstddef>
#include <vector>

namespace prttest {

struct NothrowAllocation {
  const void* address;
  std::size_t size;
};

void StartRecordingNothrowAllocations();
// Stops and answers what was allocated since the start.
std::vector<NothrowAllocation> StopRecordingNothrowAllocations();

}  // namespace prttest

#endif
