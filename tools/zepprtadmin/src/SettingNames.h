// The four printer settings and the names users give them.
#ifndef ZEPPRTADMIN_SETTING_NAMES_H
#define ZEPPRTADMIN_SETTING_NAMES_H

#include <array>
#include <optional>
#include <string_view>

#include "ZEPPrtPrintersSettingTable.h"

namespace zepprtadmin {

// The settings are the component's own, from its table.
using SettingId = ZEPPrtSettingId;

inline constexpr std::array<SettingId, ZEPPrtSettingCount> kAllSettings = [] {
  std::array<SettingId, ZEPPrtSettingCount> all{};
  for (std::size_t i = 0; i < ZEPPrtSettingCount; ++i) all[i] = ZEPPrtSettingTable[i].id;
  return all;
}();

// The component's name of the setting ("PrinterDirectories"), which is also
// the name ResetToAdminValues understands and the export format uses.
const char* SettingName(SettingId setting);

// The setting named by `name`: its component name or its short alias
// ("directories", "new-directory", "driver-config", "groups"), ASCII case
// ignored. Nothing for any other text.
std::optional<SettingId> FindSetting(std::string_view name);

// The setting a repository key belongs to ("AddPrintersDir":
// NewPrinterDirectory, "PrintersDirsState": PrinterDirectories), from the
// component's table; nothing for a key of no setting, as the version mark.
std::optional<SettingId> SettingOfKey(std::string_view key);

// "Protect" or "Free" when `state` is one of these words, ASCII case ignored;
// nothing otherwise. The component reads "Lock" and "UnLock" too but refuses
// to write them, so they are not accepted here.
std::optional<std::string_view> CanonicalDirectoryState(std::string_view state);

}  // namespace zepprtadmin

#endif
