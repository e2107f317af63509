// Result codes of the framework.
//
// A result code is a signed 32-bit value: 0 is success, a positive value is a
// success with information, a negative value is a failure. `long` is 64 bits
// on this platform; a code stored in a `long` is sign-extended, so a failure
// stays negative there too (E_FAIL compares below 0 as a `long`).
//
// Every code the stand-in knows stands once in ZEPResultCodeList.h, with its
// symbol, value and a one-line message; the constants below and the table
// behind ZEPResultCodeName and ZEPResultCodeMessage are both made from it.
#ifndef ZEPResultCodes_h
#define ZEPResultCodes_h

#include <cstdint>

#include "ZEPVN4COREExport.h"

typedef std::int32_t HRESULT;

// The constants, one per entry of the list (E_FAIL, ZEP_E_REPOSITORY_READ...).
#define ZEP_RESULT_CODE(symbol, value, message) \
  inline constexpr HRESULT symbol = static_cast<HRESULT>(value##u);
#include "ZEPResultCodeList.h"
#undef ZEP_RESULT_CODE

#define ZEP_SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define ZEP_FAILED(hr) (((HRESULT)(hr)) < 0)

// The symbol of a known code ("E_FAIL"), or null for an unknown one.
extern "C" ZEP_VN4CORE_API const char* ZEPResultCodeName(HRESULT code);
// A one-line message for a code ("unspecified failure"); unknown codes give
// "unknown result code". Never null.
extern "C" ZEP_VN4CORE_API const char* ZEPResultCodeMessage(HRESULT code);

#endif
