// The four printer settings as plain values, and their operations through
// ZEPIPrtPrintersSettingAtt addressed by setting, so that a test can walk
// all four with one loop.
#ifndef PrinterSettingValues_h
#define PrinterSettingValues_h

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPSettingInfo.h"

namespace prtpersistence {

using Strings = std::vector<std::string>;

enum Setting { kDirectories, kNewPrinterDirectory, kDriverConfigurationPath, kGroups };
constexpr int kSettingCount = 4;
constexpr std::array<Setting, kSettingCount> kAllSettings = {kDirectories, kNewPrinterDirectory,
                                                             kDriverConfigurationPath, kGroups};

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
// The directories and the groups are stored under several keys each.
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
// empty strings) and ZEPPrintersPath is unset: the defaults.
PrinterSettings StoredEmptyReadsAsDefaults();

}  // namespace prtpersistence

#endif
