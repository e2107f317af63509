// UTF-8 as the framework's strings keep it.
//
// Well-formed text follows the Unicode standard's table of well-formed byte
// sequences: no overlong forms, no surrogates, nothing above U+10FFFF. A
// string made of anything else keeps U+FFFD in place of each maximal
// ill-formed subpart (ZEPUnicodeString.h), so a caller that must not have
// text changed silently checks it with IsValidUtf8 first.
//
//   if (!zeputf::IsValidUtf8(value.data(), value.size())) refuse(value);
//   std::size_t length = 0;
//   const char32_t c = zeputf::DecodeUtf8(text.data() + i, text.size() - i, length);
//
// Every function is pure and safe from any thread.
#ifndef ZEPUtf8_h
#define ZEPUtf8_h

#include <cstddef>
#include <string>

#include "ZEPVN4COREExport.h"

namespace zeputf {

// What an ill-formed subpart of a text becomes in a string.
inline constexpr char32_t kReplacement = 0xFFFD;
// What DecodeUtf8 answers for bytes that start no well-formed sequence; no
// code point is this large.
inline constexpr char32_t kIllFormed = 0xFFFFFFFF;

// Decodes the character that starts the `size` bytes at `text` (`size` at
// least 1): answers its code point and sets `length` to its bytes. Bytes that
// start no well-formed sequence (a stray continuation byte, C0, C1, F5 to FF,
// an overlong form, a surrogate, a code point above U+10FFFF, a sequence
// broken off or cut short by `size`) answer kIllFormed, with `length` the
// maximal ill-formed subpart (at least 1): what one U+FFFD replaces. No byte
// after the one that breaks a sequence is read, and a 0 byte breaks every
// sequence, so terminated text may be given any `size` that reaches its
// terminator.
ZEP_VN4CORE_API char32_t DecodeUtf8(const char* text, std::size_t size, std::size_t& length);

// Appends the UTF-8 form of a code point from U+0000 to U+10FFFF that is not
// a surrogate.
ZEP_VN4CORE_API void AppendUtf8(std::string& out, char32_t codePoint);

// Whether the `size` bytes at `text` are well-formed UTF-8 holding no 0 byte:
// what a string keeps exactly as given. Reads nothing past `size`.
ZEP_VN4CORE_API bool IsValidUtf8(const char* text, std::size_t size);

}  // namespace zeputf

#endif
