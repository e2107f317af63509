#include "ZEPPrtPrinterNames.h"

namespace {

// Separators are ASCII, so walking the UTF-8 bytes never splits a character.
bool IsSeparator(char c) {
  return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::int32_t ZEPPrtCountPrinters(const ZEPUnicodeString& printers) {
  std::int32_t count = 0;
  bool inItem = false;
  for (const char* c = printers.ConvertToChar(); *c != '\0'; ++c) {
    if (IsSeparator(*c)) {
      inItem = false;
    } else if (!inItem) {
      inItem = true;
      ++count;
    }
  }
  return count;
}
