/*
 * Turns the compile-time setting rows into the null-ended arrays that the controller's read,
 * write, lock and describe helpers index. The rows are checked by static_assert before the arrays
 * are built from them, so a reordered or resized table stops the build instead of pairing a
 * setting with the wrong keys.
 */
#include "ZEPPrtPrintersSettingKeys.h"

#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPSysParamMap.h"

namespace {

// The parameter maps take the arrays as char**; nothing ever writes through
// these pointers.
constexpr char* Text(const char* text) { return const_cast<char*>(text); }

constexpr const ZEPPrtSettingRow& kDirectories = ZEPPrtSetting(ZEPPrtSettingId::PrinterDirectories);
constexpr const ZEPPrtSettingRow& kNewDirectory =
    ZEPPrtSetting(ZEPPrtSettingId::NewPrinterDirectory);
constexpr const ZEPPrtSettingRow& kDriverPath =
    ZEPPrtSetting(ZEPPrtSettingId::DriverConfigurationPath);
constexpr const ZEPPrtSettingRow& kGroups = ZEPPrtSetting(ZEPPrtSettingId::PrinterGroups);

static_assert(kDirectories.id == ZEPPrtSettingId::PrinterDirectories &&
                  kNewDirectory.id == ZEPPrtSettingId::NewPrinterDirectory &&
                  kDriverPath.id == ZEPPrtSettingId::DriverConfigurationPath &&
                  kGroups.id == ZEPPrtSettingId::PrinterGroups,
              "the table's rows stand in the order of the setting identifiers");
// A row of three keys fills five entries: name, three keys, null. A fourth key would otherwise be
// dropped silently and LockKeys would never reach it.
static_assert(kDirectories.keyCount == 3 && kNewDirectory.keyCount == 1 &&
                  kDriverPath.keyCount == 1 && kGroups.keyCount == 3,
              "the key arrays below hold every key of their row");

}  // namespace

// LockKeys starts at entry 1 and runs until the null, so the nullptr must stay last.
constinit char* ZEPPrtPrinterDirectoriesKeys[] = {
    Text(kDirectories.name), Text(kDirectories.keys[0]), Text(kDirectories.keys[1]),
    Text(kDirectories.keys[2]), nullptr};
constinit char* ZEPPrtNewPrinterDirectoryKeys[] = {Text(kNewDirectory.name),
                                                   Text(kNewDirectory.keys[0]), nullptr};
constinit char* ZEPPrtDriverConfigurationPathKeys[] = {Text(kDriverPath.name),
                                                       Text(kDriverPath.keys[0]), nullptr};
constinit char* ZEPPrtPrinterGroupsKeys[] = {Text(kGroups.name), Text(kGroups.keys[0]),
                                             Text(kGroups.keys[1]), Text(kGroups.keys[2]), nullptr};

const char* const ZEPPrtVersionKey = ZEPPrtVersionKeyName;

// GetTheController copies this head into the controller whenever the two differ.
ZEPSysParamMap* ZEPPrtParamMapList = nullptr;
