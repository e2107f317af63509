// What the replaced allocation functions (ZEPTestingAllocationFunctions.cpp)
// ask of the allocation seams around each allocation. Internal to the
// VN4CORETestingAllocator object library; tests use the seams' own headers.
// None of these allocates.
#ifndef ZEPTestingAllocationHooks_h
#define ZEPTestingAllocationHooks_h

#include <cstddef>

namespace zeptesting::allocationhooks {

// ZEPTestingAllocationFailure.cpp: false when this allocation is to fail.
bool NothrowAllocationMaySucceed() noexcept;
bool ThrowingAllocationMaySucceed() noexcept;

// ZEPTestingAllocationCounter.cpp.
void CountAllocation() noexcept;
void CountRelease(const void* block) noexcept;

// ZEPTestingAllocationRecorder.cpp: a nothrow allocation that succeeded.
void RecordNothrowAllocation(const void* block, std::size_t size) noexcept;

}  // namespace zeptesting::allocationhooks

#endif
