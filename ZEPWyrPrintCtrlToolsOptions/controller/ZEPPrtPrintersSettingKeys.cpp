/*
 * Builds each setting's null-ended key array from its row in ZEPPrtSettingTable during
 * compilation, and defines the version key and the map list that the controller uses.
 */
#include "ZEPPrtPrintersSettingKeys.h"

#include "ZEPSysParamMap.h"

namespace {

// The parameter maps take the arrays as char**; nothing ever writes through
// these pointers.
constexpr char* Text(const char* text) { return const_cast<char*>(text); }

constexpr std::array<ZEPPrtKeyArray, ZEPPrtSettingCount> MakeKeyTable() {
  std::array<ZEPPrtKeyArray, ZEPPrtSettingCount> table{};
  for (std::size_t s = 0; s < ZEPPrtSettingCount; ++s) {
    const ZEPPrtSettingRow& row = ZEPPrtSettingTable[s];
    table[s].entries[0] = Text(row.name);
    for (std::size_t k = 0; k < row.keyCount; ++k) table[s].entries[k + 1] = Text(row.keys[k]);
    // With three keys the null lands in entries[4], the last slot; with one, in entries[2].
    // LockKeys stops at it.
    table[s].entries[row.keyCount + 1] = nullptr;
  }
  return table;
}

static_assert(
    [] {
      for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
        if (row.keyCount < 1 || row.keyCount > 3) return false;
      return true;
    }(),
    "every setting has one to three keys, which its key array holds");

}  // namespace

constinit std::array<ZEPPrtKeyArray, ZEPPrtSettingCount> ZEPPrtKeyTable = MakeKeyTable();

const char* const ZEPPrtVersionKey = ZEPPrtVersionKeyName;

// Constant-initialised, so no later dynamic initialiser resets a list already linked at load.
ZEPSysParamMap* ZEPPrtParamMapList = nullptr;
