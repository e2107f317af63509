// Result codes of the framework.
//
// A result code is a signed 32-bit value: 0 is success, a positive value is a
// success with information, a negative value is a failure. `long` is 64 bits
// on this platform; a code stored in a `long` is sign-extended, so a failure
// stays negative there too (E_FAIL compares below 0 as a `long`).
//
// Every code the stand-in knows stands once in the table of ZEPResultCodes.cpp,
// with its symbol and a one-line message; ZEPResultCodeName and
// ZEPResultCodeMessage look them up.
#ifndef ZEPResultCodes_h
#define ZEPResultCodes_h

#include <cstdint>

#include "ZEPVN4COREExport.h"

typedef std::int32_t HRESULT;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)

// Repository codes (facility 0x0A0 of the stand-in).
// The value does not come from the user's own layer (GetInfo).
#define ZEP_S_ADMIN_VALUE ((HRESULT)0x000A0001)
// The value is the built-in default: no layer holds it (GetInfo).
#define ZEP_S_DEFAULT_VALUE ((HRESULT)0x000A0002)
// A repository file could not be read: it is not one of ours, or it is corrupt.
#define ZEP_E_REPOSITORY_CORRUPT ((HRESULT)0x800A0001)
// A repository file has a schema version this build does not know.
#define ZEP_E_REPOSITORY_SCHEMA ((HRESULT)0x800A0002)
// A repository file or its directory could not be written.
#define ZEP_E_REPOSITORY_WRITE ((HRESULT)0x800A0003)
// No user settings directory: ZEPUserSettingPath is unset or empty.
#define ZEP_E_NO_SETTINGS_DIRECTORY ((HRESULT)0x800A0004)
// The repository name is not a plain name (it holds a separator or "..").
#define ZEP_E_BAD_REPOSITORY_NAME ((HRESULT)0x800A0005)
// Another process holds the repository file's write lock for too long.
#define ZEP_E_REPOSITORY_BUSY ((HRESULT)0x800A0006)
// A repository file could not be read: an I/O or permission failure, not a
// fault of the file's content.
#define ZEP_E_REPOSITORY_READ ((HRESULT)0x800A0007)
// A symbolic link or a special file (a directory, a pipe, a device) stands
// where a repository file or a file SQLite keeps beside it (its journal)
// belongs: refused by design, never followed or opened.
#define ZEP_E_REPOSITORY_NOT_A_FILE ((HRESULT)0x800A0008)

#define ZEP_SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define ZEP_FAILED(hr) (((HRESULT)(hr)) < 0)

// The symbol of a known code ("E_FAIL"), or null for an unknown one.
extern "C" ZEP_VN4CORE_API const char* ZEPResultCodeName(HRESULT code);
// A one-line message for a code ("unspecified failure"); unknown codes give
// "unknown result code". Never null.
extern "C" ZEP_VN4CORE_API const char* ZEPResultCodeMessage(HRESULT code);

#endif
