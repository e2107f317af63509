// Automation types: automation strings (BSTR), variants and safe arrays of
// variants, as the automation interfaces exchange them.
//
// An automation string is a UTF-16 text with its length stored before the
// first character; the handle points at the first character and the text is
// also terminated by a 0 unit. A null BSTR means "no string" and reads as the
// empty text. Who receives a BSTR from an operation owns it and frees it with
// ZEPFreeString.
//
// A safe array here is a one-dimensional array of variants. Who receives one
// from an operation owns it and frees it with FreeVariantSafeArray, which also
// frees the strings its variants hold.
#ifndef ZEPAutomationTypes_h
#define ZEPAutomationTypes_h

#include <cstdint>

#include "ZEPResultCodes.h"
#include "ZEPVN4COREExport.h"

typedef char16_t* BSTR;
typedef unsigned char ZEPBoolean;

typedef std::uint16_t VARTYPE;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
};

struct VARIANT {
  VARTYPE vt;
  union {
    std::int32_t lVal;
    BSTR bstrVal;
    std::int16_t boolVal;
  };
};

struct SAFEARRAY {
  std::uint32_t cElements;
  VARIANT* pvData;
};

// Automation strings.
// A new string holding `length` UTF-16 units copied from `text` (which may be
// null when length is 0); null when memory is exhausted.
extern "C" ZEP_VN4CORE_API BSTR ZEPAllocString(const char16_t* text, std::uint32_t length);
// Frees a string made by this library; null is accepted and does nothing.
extern "C" ZEP_VN4CORE_API void ZEPFreeString(BSTR str);
// The number of UTF-16 units; 0 for null.
extern "C" ZEP_VN4CORE_API std::uint32_t ZEPStringLength(BSTR str);

// Safe arrays of variants.
// A new array of `count` empty variants; null for a negative count or when
// memory is exhausted.
extern "C" ZEP_VN4CORE_API SAFEARRAY* ZEPCreateVariantSafeArray(long count);
// Stores a copy of `str` (taken from `text`, UTF-8) as the string variant at
// `index` (from 0), replacing and freeing what was there. E_INVALIDARG for a
// null array or an index out of range, E_OUTOFMEMORY when the copy fails.
extern "C" ZEP_VN4CORE_API HRESULT ZEPSafeArrayPutString(SAFEARRAY* array, long index,
                                                         const char* text);
// The number of elements; 0 for null.
extern "C" ZEP_VN4CORE_API long GetVariantArraySize(SAFEARRAY* array);
// Frees the array and every string it holds; null is accepted. Returns S_OK.
extern "C" ZEP_VN4CORE_API long FreeVariantSafeArray(SAFEARRAY* array);

#endif
