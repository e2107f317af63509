// The global allocation and deallocation functions of a test program that
// links the VN4CORETestingAllocator object library, in place of the
// standard library's. Every non-aligned form takes its memory from malloc
// and gives it back to free, so each block is freed by the family that
// allocated it whatever form a library uses (and the sanitizers see
// matching pairs); the aligned forms stay the standard library's. Around
// each allocation the seams decide whether it fails and count or record it.
#include <cstdlib>
#include <new>

#include "ZEPTestingAllocationHooks.h"

// Exported from the program, so that the shared libraries' calls reach them.
#define ZEP_TESTING_REPLACED __attribute__((visibility("default")))

namespace {

using namespace zeptesting::allocationhooks;

void* AllocateOrThrow(std::size_t size) {
  CountAllocation();
  void* block = ThrowingAllocationMaySucceed() ? std::malloc(size != 0 ? size : 1) : nullptr;
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void* AllocateOrNull(std::size_t size) noexcept {
  CountAllocation();
  if (!NothrowAllocationMaySucceed()) {
    return nullptr;
  }
  void* block = std::malloc(size != 0 ? size : 1);
  if (block != nullptr) {
    RecordNothrowAllocation(block, size);
  }
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) {
    return;  // deleting null is a no-op, and no release to count
  }
  CountRelease(block);
  std::free(block);
}

}  // namespace

ZEP_TESTING_REPLACED void* operator new(std::size_t size) { return AllocateOrThrow(size); }
ZEP_TESTING_REPLACED void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
ZEP_TESTING_REPLACED void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
ZEP_TESTING_REPLACED void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
ZEP_TESTING_REPLACED void operator delete(void* block) noexcept { Release(block); }
ZEP_TESTING_REPLACED void operator delete[](void* block) noexcept { Release(block); }
ZEP_TESTING_REPLACED void operator delete(void* block, std::size_t) noexcept { Release(block); }
ZEP_TESTING_REPLACED void operator delete[](void* block, std::size_t) noexcept { Release(block); }
ZEP_TESTING_REPLACED void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
ZEP_TESTING_REPLACED void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
