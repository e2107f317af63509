// Library-internal UTF-8 and UTF-16 coding, shared by the string class and
// the automation strings.
#ifndef ZEPUtf_h
#define ZEPUtf_h

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZEPAutomationTypes.h"

namespace zeputf {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character of the terminated UTF-8 text at `text`. On return
// `length` is the number of bytes consumed (at least 1, and never past the
// terminator) and the result is the code point, or kReplacement for one
// maximal ill-formed subpart. Must not be called at the terminator.
char32_t DecodeUtf8(const char* text, std::size_t& length);

// Appends the UTF-8 encoding of a valid code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// The text with every maximal ill-formed subpart replaced by U+FFFD; null
// gives "".
std::string SanitizeUtf8(const char* text);

// Whether the `size` bytes at `text` are valid UTF-8 holding no 0 byte: what
// SanitizeUtf8 would give back unchanged.
bool IsValidUtf8(const char* text, std::size_t size);

// The number of UTF-16 units that the terminated UTF-8 text needs once
// decoded as DecodeUtf8 does.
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
