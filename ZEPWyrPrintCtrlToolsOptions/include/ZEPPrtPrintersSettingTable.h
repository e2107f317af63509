// ZEPPrtPrintersSettingTable: the four printer settings as the component
// names them, and the words of a printer directory's protection state.
//
// One row per setting, in the controller's order (directories, new printer
// directory, driver configuration path, groups): the name the framework's
// administration services know it by, its repository keys in order (a list
// setting's count first, then its two arrays), and the words a person uses
// for it (a short name for command lines, a readable one for messages).
// Everything here is constant data in this header; nothing is exported.
//
//   for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
//     std::printf("%s (%s): first key %s\n", row.name, row.shortName, row.keys[0]);
#ifndef ZEPPrtPrintersSettingTable_h
#define ZEPPrtPrintersSettingTable_h

#include <cstddef>

enum class ZEPPrtSettingId {
  PrinterDirectories,
  NewPrinterDirectory,
  DriverConfigurationPath,
  PrinterGroups
};

struct ZEPPrtSettingRow {
  ZEPPrtSettingId id;
  const char* name;          // "PrinterDirectories"
  const char* keys[3];       // repository keys, in order
  std::size_t keyCount;      // 3 for a list setting, 1 for a path
  const char* shortName;     // "directories"
  const char* readableName;  // "printer directories"

  bool IsList() const { return keyCount > 1; }
};

inline constexpr ZEPPrtSettingRow ZEPPrtSettingTable[] = {
    {ZEPPrtSettingId::PrinterDirectories,
     "PrinterDirectories",
     {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"},
     3,
     "directories",
     "printer directories"},
    {ZEPPrtSettingId::NewPrinterDirectory,
     "NewPrinterDirectory",
     {"AddPrintersDir", nullptr, nullptr},
     1,
     "new-directory",
     "new printer directory"},
    {ZEPPrtSettingId::DriverConfigurationPath,
     "DriverConfigurationPath",
     {"DriverCfgPath", nullptr, nullptr},
     1,
     "driver-config",
     "driver configuration path"},
    {ZEPPrtSettingId::PrinterGroups,
     "PrinterGroups",
     {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"},
     3,
     "groups",
     "printer groups"},
};

inline constexpr std::size_t ZEPPrtSettingCount =
    sizeof ZEPPrtSettingTable / sizeof ZEPPrtSettingTable[0];

// The row of a setting.
constexpr const ZEPPrtSettingRow& ZEPPrtSetting(ZEPPrtSettingId id) {
  return ZEPPrtSettingTable[static_cast<std::size_t>(id)];
}

// The version mark, outside every setting: no row names it.
inline constexpr char ZEPPrtVersionKeyName[] = "Version";

// The protection states a printer directory is written with.
inline constexpr char ZEPPrtStateWordProtect[] = "Protect";
inline constexpr char ZEPPrtStateWordFree[] = "Free";

#endif
