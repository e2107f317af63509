// Automation strings and safe arrays as the automation operations exchange
// them: owners that free what has not been handed out yet, and strict
// conversions from and to the framework's strings and lists.
#ifndef ZEPPrtAutomationValues_h
#define ZEPPrtAutomationValues_h

#include "ZEPAutomationTypes.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPUnicodeString.h"

// Owns one automation string until Release hands it out.
class ZEPPrtOwnedString {
 public:
  ZEPPrtOwnedString() = default;
  ZEPPrtOwnedString(const ZEPPrtOwnedString&) = delete;
  ZEPPrtOwnedString& operator=(const ZEPPrtOwnedString&) = delete;
  ~ZEPPrtOwnedString() { ZEPFreeString(_value); }

  // Makes the string from `text`. E_OUTOFMEMORY when it cannot be allocated.
  HRESULT Assign(const ZEPUnicodeString& text);
  BSTR Release();

 private:
  BSTR _value = nullptr;
};

// Owns one safe array until Release hands it out.
class ZEPPrtOwnedSafeArray {
 public:
  ZEPPrtOwnedSafeArray() = default;
  ZEPPrtOwnedSafeArray(const ZEPPrtOwnedSafeArray&) = delete;
  ZEPPrtOwnedSafeArray& operator=(const ZEPPrtOwnedSafeArray&) = delete;
  ~ZEPPrtOwnedSafeArray() { FreeVariantSafeArray(_value); }

  // Makes an array of string variants holding the list's strings in order.
  // E_OUTOFMEMORY when it cannot be allocated.
  HRESULT Assign(const ZEPListValZEPUnicodeString& list);
  SAFEARRAY* Release();

 private:
  SAFEARRAY* _value = nullptr;
};

// The text of an automation string; null reads as empty.
ZEPUnicodeString ZEPPrtTextOf(BSTR str);

// Fills `list` with the strings of an array of string variants, in order.
// E_POINTER for a null array; E_INVALIDARG when an element is not a string
// variant or the array has elements but no data. On failure `list` is left
// as it was.
HRESULT ZEPPrtReadStringArray(const SAFEARRAY* array, ZEPListValZEPUnicodeString& list);

#endif
