// Library-internal: giving a ZEPUnicodeString a text already known to be
// valid UTF-8 (one that went through the string class or was checked where
// it entered, as the repository checks what it reads from a file), without
// checking it again on every copy.
#ifndef ZEPUnicodeStringAccess_h
#define ZEPUnicodeStringAccess_h

#include <string>

#include "ZEPUnicodeString.h"

class ZEPUnicodeStringAccess {
 public:
  // `text` must be valid UTF-8 holding no 0 byte.
  static void AssignValid(ZEPUnicodeString& string, const std::string& text) {
    string._utf8 = text;
  }
  static const std::string& Text(const ZEPUnicodeString& string) { return string._utf8; }
};

#endif
