// How a printer group's string names its printers: items separated by
// commas, semicolons, spaces, tabs or line breaks; empty items do not count.
#ifndef ZEPPrtPrinterNames_h
#define ZEPPrtPrinterNames_h

#include <cstdint>

#include "ZEPUnicodeString.h"

// The number of printers that `printers` names ("a, b;;c" names 3).
std::int32_t ZEPPrtCountPrinters(const ZEPUnicodeString& printers);

#endif
