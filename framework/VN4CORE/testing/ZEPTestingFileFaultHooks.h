// What the replaced file functions (ZEPTestingFileFaultFunctions.cpp) ask of
// the armed scopes (ZEPTestingFileFaults.cpp) before each call. Internal to
// the VN4CORETestingFileFaults object library; tests use
// ZEPTestingFileFaults.h.
#ifndef ZEPTestingFileFaultHooks_h
#define ZEPTestingFileFaultHooks_h

#include <cstddef>

namespace zeptesting::filefaulthooks {

// Writes what a call was given into `out` (of `size` bytes, terminated).
typedef void (*Describe)(const void* context, char* out, std::size_t size);

// Counts a call of `kind` made by this thread in an armed scope and answers
// true, with errno set to the scope's error, when it is the one to fail.
// `describe` runs only when the call fails or the scope records calls.
bool ShouldFail(unsigned kind, const char* function, Describe describe, const void* context);

// The error of this thread's scope (for a close that fails after closing).
int InjectedError();

}  // namespace zeptesting::filefaulthooks

#endif
