// Test seam: recording the blocks the nothrow allocation forms hand out.
//
// For tests only, in a program that links the VN4CORETestingAllocator
// object library (see ZEPTestingAllocationFailure.h). While recording, the
// address and size of every block a nothrow form hands out is kept, in
// order (the first 256; more show as one more entry {nullptr, 0}, which
// matches no block), so a test can tell which objects an operation made.
//
//   zeptesting::StartRecordingNothrowAllocations();
//   void* library = dlopen(path, RTLD_NOW);
//   const auto made = zeptesting::StopRecordingNothrowAllocations();
#ifndef ZEPTestingAllocationRecorder_h
#define ZEPTestingAllocationRecorder_h

#include <cstddef>
#include <vector>

namespace zeptesting {

struct NothrowAllocation {
  const void* address;
  std::size_t size;
};

// Starts afresh, with nothing recorded.
void StartRecordingNothrowAllocations();
// Stops and answers what was recorded since the start.
std::vector<NothrowAllocation> StopRecordingNothrowAllocations();

}  // namespace zeptesting

#endif
