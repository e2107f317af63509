// ZEPUnicodeString: the framework's string.
//
// The text is kept as UTF-8 and is always valid UTF-8: on construction and
// assignment from a C string, every byte that does not start a well-formed
// sequence (stray continuation bytes, truncated, overlong or surrogate
// encodings, code points above U+10FFFF) is replaced by U+FFFD, one
// replacement per maximal ill-formed subpart. Nothing is read past the
// terminator, so a malformed input never causes an out-of-bounds read.
//
// A null C string is taken as the empty string. The class is a value type;
// distinct objects may be used from distinct threads freely.
#ifndef ZEPUnicodeString_h
#define ZEPUnicodeString_h

#include <string>

#include "ZEPAutomationTypes.h"
#include "ZEPVN4COREExport.h"

class ZEP_VN4CORE_API ZEPUnicodeString {
 public:
  ZEPUnicodeString();
  ZEPUnicodeString(const char* utf8);
  ZEPUnicodeString(const ZEPUnicodeString& other);
  ZEPUnicodeString(ZEPUnicodeString&& other) noexcept;
  ~ZEPUnicodeString();

  ZEPUnicodeString& operator=(const char* utf8);
  ZEPUnicodeString& operator=(const ZEPUnicodeString& other);
  ZEPUnicodeString& operator=(ZEPUnicodeString&& other) noexcept;

  // 1 when both texts are identical, 2 when they are equal but for the case
  // of ASCII letters ("Lock" and "LOCK"), 0 otherwise. A positive result
  // means that the strings match.
  int Compare(const ZEPUnicodeString& other) const;

  // Byte-exact equality.
  bool operator==(const ZEPUnicodeString& other) const;
  bool operator!=(const ZEPUnicodeString& other) const;

  // The number of characters (code points), not bytes.
  int GetLengthInChar() const;
  // The number of UTF-8 bytes.
  int GetLengthInByte() const;

  // The text as a terminated UTF-8 C string, valid until the string changes.
  const char* ConvertToChar() const;

  // Makes a new automation string with the same text in UTF-16 and stores it
  // in *out (which the caller set to null and now owns). E_POINTER for a null
  // out, E_OUTOFMEMORY when the string cannot be allocated (then *out is null).
  HRESULT ConvertToBSTR(BSTR* out) const;
  // Replaces the text with that of an automation string (null reads as
  // empty). Unpaired surrogates become U+FFFD.
  // The text ends at the first 0 unit, as a C string would.
  void BuildFromBSTR(const BSTR str);

 private:
  // The library's own code that holds texts already known to be valid UTF-8
  // (the settings repository) hands them over without checking them again.
  friend class ZEPUnicodeStringAccess;

  std::string _utf8;
};

#endif
