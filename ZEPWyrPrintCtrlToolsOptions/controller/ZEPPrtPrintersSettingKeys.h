// The setting-key table of the printer settings controller.
//
// One null-ended array per row of ZEPPrtPrintersSettingTable.h, in its
// order: the setting's name, then its repository keys in order. The arrays
// hold char* because the parameter maps take them as char**. They are
// constant-initialised, so they may be used from any static initialiser of
// the library.
#ifndef ZEPPrtPrintersSettingKeys_h
#define ZEPPrtPrintersSettingKeys_h

#include <array>
#include <cstddef>

#include "ZEPPrtPrintersSettingTable.h"

class ZEPSysParamMap;

// A setting's key-table entry: its name, up to three keys, the null end.
struct ZEPPrtKeyArray {
  char* entries[5];
};
extern std::array<ZEPPrtKeyArray, ZEPPrtSettingCount> ZEPPrtKeyTable;

// The key-table entry of a setting: a constant, usable in constant
// initialisers.
constexpr char** ZEPPrtSettingKeys(ZEPPrtSettingId setting) {
  return ZEPPrtKeyTable[static_cast<std::size_t>(setting)].entries;
}

// The version mark, outside every setting: no array, map or lock names it.
extern const char* const ZEPPrtVersionKey;

// The module's parameter-map list: null at load; one map per setting links
// itself into it right after the registrations.
extern ZEPSysParamMap* ZEPPrtParamMapList;

#endif
