/*
 * Replaces the program's global new and delete so that a test can make one chosen nothrow
 * allocation fail. Arming sets a countdown and clears the flag; each nothrow call lowers the
 * countdown, and the one that reaches zero answers null and sets the flag. Throwing allocations
 * are not counted.
 */
#include "ZEPPrtAutomationFailingAllocator.h"

#include <cstdlib>
#include <new>

namespace zepprtautomation {
namespace {

long countdown = 0;
bool failed = false;

// malloc may answer null for size 0, which would look like exhausted memory, so one byte is
// requested.
void* AllocateOrNull(std::size_t size) { return std::malloc(size != 0 ? size : 1); }

void* AllocateOrThrow(std::size_t size) {
  void* memory = AllocateOrNull(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* AllocateNothrow(std::size_t size) {
  // Armed with 2, the first call lowers it to 1 and succeeds, the second reaches 0 and fails;
  // later calls succeed again.
  if (countdown > 0 && --countdown == 0) {
    failed = true;
    return nullptr;
  }
  return AllocateOrNull(size);
}

}  // namespace

void FailNthNothrowAllocation(long n) {
  countdown = n;
  failed = false;
}

bool NothrowAllocationFailed() { return failed; }

}  // namespace zepprtautomation

// Every form goes to malloc and free, so the sanitizer sees matching pairs
// whatever form a library uses.
void* operator new(std::size_t size) { return zepprtautomation::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return zepprtautomation::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return zepprtautomation::AllocateNothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return zepprtautomation::AllocateNothrow(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
