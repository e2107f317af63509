// The printer settings as plain values, and their operations through
// ZEPIPrtPrintersSettingAtt addressed by setting, so that a test can walk
// every setting with one loop. A setting is the position of its row in
// ZEPPrtSettingTable, and every operation here is read from that row.
#ifndef PrinterSettingValues_h
#define PrinterSettingValues_h

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPSettingInfo.h"

namespace prtpersistence {

using Strings = std::vector<std::string>;

// A setting: the position of its row in ZEPPrtSettingTable.
using Setting = std::size_t;
constexpr std::size_t kSettingCount = ZEPPrtSettingCount;

constexpr Setting SettingOf(ZEPPrtSettingId id) { return static_cast<Setting>(id); }
constexpr Setting kDirectories = SettingOf(ZEPPrtSettingId::PrinterDirectories);
constexpr Setting kNewPrinterDirectory = SettingOf(ZEPPrtSettingId::NewPrinterDirectory);
constexpr Setting kDriverConfigurationPath = SettingOf(ZEPPrtSettingId::DriverConfigurationPath);
constexpr Setting kGroups = SettingOf(ZEPPrtSettingId::PrinterGroups);

// Every setting, in the order of the table.
constexpr std::array<Setting, kSettingCount> kAllSettings = [] {
  std::array<Setting, kSettingCount> all{};
  for (std::size_t i = 0; i < kSettingCount; ++i) all[i] = i;
  return all;
}();

// A list setting's two parallel lists (directories and states, or group
// names and printer strings); a path setting's text alone in `first`.
struct SettingValue {
  Strings first;
  Strings second;
  bool operator==(const SettingValue& other) const = default;
};
void PrintTo(const SettingValue& value, std::ostream* out);

SettingValue Lists(Strings first, Strings second);
SettingValue Path(std::string text);

using PrinterSettings = std::array<SettingValue, kSettingCount>;
// One result code per setting, in the order of Setting.
using SettingResults = std::array<long, kSettingCount>;

// The name that the setting's Get...Info operation binds into the record.
const char* SettingName(Setting setting);
// Whether the setting is a list, stored under several keys.
bool IsListSetting(Setting setting);

// Set... of the setting with `value`.
long WriteSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, const SettingValue& value);
// Get... of the setting into fresh, empty out-arguments.
long ReadSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, SettingValue* value);
// Set...Lock of the setting.
long LockSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, unsigned char lock);
// Get...Info of the setting.
long DescribeSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, ZEPSettingInfo* info);

SettingResults WriteAll(ZEPIPrtPrintersSettingAtt& settings, const PrinterSettings& values);
SettingResults ReadAll(ZEPIPrtPrintersSettingAtt& settings, PrinterSettings* values);

// What the getters give when every setting is stored empty (empty lists,
// empty strings): each setting's default as it applies under the current
// environment (the fixture sets ZEPUserSettingPath and unsets
// ZEPPrintersPath).
PrinterSettings StoredEmptyReadsAsDefaults();

}  // namespace prtpersistence

#endif
