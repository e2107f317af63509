// ZEPPrtFailOnException: a setting operation answers its own codes whatever
// a framework call raises.
//
// The framework's strings, lists and repository report exhausted memory by
// throwing std::bad_alloc. Each of the controller's sixteen setting
// operations runs its work through ZEPPrtFailOnException: an exception ends
// it with 0x80004005, the code of every failure of those operations, once
// the work's own guards have undone what it changed; a list getter's two
// out-lists are emptied as well, so that no part of a list is handed out.
// Only std::exception is caught: a thread's cancellation (the C library's
// forced unwind) goes on unwinding.
//
//   long ZEPPrtPrintersSettingCtrl::SetFoo(const ZEPUnicodeString& value) {
//     return ZEPPrtFailOnException([&] { return WriteStringSetting(ZEPPrtFooKeys, value); });
//   }
#ifndef ZEPPrtFailOnException_h
#define ZEPPrtFailOnException_h

#include <exception>

#include "ZEPListValZEPUnicodeString.h"
#include "ZEPResultCodes.h"

template <class Work>
long ZEPPrtFailOnException(Work&& work) {
  try {
    return work();
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

// The same for a getter of two lists, which are empty after any failure.
template <class Work>
long ZEPPrtFailOnException(ZEPListValZEPUnicodeString& first, ZEPListValZEPUnicodeString& second,
                           Work&& work) {
  try {
    return work();
  } catch (const std::exception&) {
    first.RemoveAll(1);
    second.RemoveAll(1);
    return E_FAIL;
  }
}

#endif
