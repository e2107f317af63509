/*
 * Joins a result code's hexadecimal value, symbol and message into one line of text.
 */
#include "ResultCodeText.h"

#include <cstdint>
#include <cstdio>

namespace zepprtadmin {

std::string DescribeResultCode(HRESULT code) {
  char hex[16];
  // Going through 32 unsigned bits keeps negative codes at eight digits, so 11 of the 16 bytes are
  // used, terminator included.
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(code)));
  const char* name = ZEPResultCodeName(code);
  std::string text = hex;
  text += ' ';
  text += name != nullptr ? name : "unknown";
  text += ": ";
  text += ZEPResultCodeMessage(code);
  return text;
}

}  // namespace zepprtadmin
