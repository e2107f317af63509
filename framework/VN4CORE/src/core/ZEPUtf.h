// Library-internal UTF-8 and UTF-16 coding, shared by the string class and
// the automation strings, on the exported decoding of ZEPUtf8.h.
#ifndef ZEPUtf_h
#define ZEPUtf_h

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZEPAutomationTypes.h"
#include "ZEPUtf8.h"

namespace zeputf {

// The text with every maximal ill-formed subpart replaced by U+FFFD; null
// gives "".
std::string SanitizeUtf8(const char* text);

// The number of UTF-16 units that the terminated UTF-8 text needs once each
// ill-formed subpart is U+FFFD.
std::size_t Utf16Length(const char* text);

// A new automation string holding the terminated UTF-8 text (null gives the
// empty string) in UTF-16; null when memory is exhausted.
BSTR NewBSTRFromUtf8(const char* text);

// The UTF-8 form of `length` UTF-16 units; unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(const char16_t* units, std::size_t length);

}  // namespace zeputf

// A new automation string of `length` units, all 0, terminated; null when
// memory is exhausted or the length cannot be stored.
BSTR ZEPAllocStringZeroed(std::size_t length);

#endif
