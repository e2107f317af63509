/*
 * Maps the four settings onto the component's separate getters, setters, lock and info calls, so
 * that callers choose one by enum value. Values travel as SettingValue: the write path turns its
 * strings into the component's list and string types, and the read path turns them back. WriteAll
 * and ReadAll loop over kAllSettings and index both values and results by the enum, so the enum's
 * order is also the order of the arrays.
 */
#include "PrinterSettingValues.h"

#include "ZEPListValZEPUnicodeString.h"
#include "ZEPUnicodeString.h"

namespace prtpersistence {
namespace {

ZEPListValZEPUnicodeString ToList(const Strings& items) {
  ZEPListValZEPUnicodeString list;
  for (const std::string& item : items) list.Append(ZEPUnicodeString(item.c_str()));
  return list;
}

Strings FromList(const ZEPListValZEPUnicodeString& list) {
  // The component's list is indexed from 1 up to and including Size(), unlike the vector being
  // filled; an empty list skips the loop.
  Strings items;
  for (int i = 1; i <= list.Size(); ++i) items.emplace_back(list[i].ConvertToChar());
  return items;
}

void PrintStrings(const Strings& items, std::ostream* out) {
  *out << "{";
  // The separator goes before every item but the first, so a and b print as {"a", "b"} and an
  // empty list as {}.
  for (size_t i = 0; i < items.size(); ++i) *out << (i ? ", \"" : "\"") << items[i] << "\"";
  *out << "}";
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup and uses it to show values in failure
// messages.
void PrintTo(const SettingValue& value, std::ostream* out) {
  PrintStrings(value.first, out);
  *out << " / ";
  PrintStrings(value.second, out);
}

SettingValue Lists(Strings first, Strings second) {
  return SettingValue{std::move(first), std::move(second)};
}

// The text is always the one element of first, even when empty: Path("") holds {""} and so differs
// from a default SettingValue, whose first has no elements.
SettingValue Path(std::string text) { return SettingValue{{std::move(text)}, {}}; }

const char* SettingName(Setting setting) {
  switch (setting) {
    case kDirectories:
      return "PrinterDirectories";
    case kNewPrinterDirectory:
      return "NewPrinterDirectory";
    case kDriverConfigurationPath:
      return "DriverConfigurationPath";
    case kGroups:
      return "PrinterGroups";
  }
  return "";
}

bool IsListSetting(Setting setting) { return setting == kDirectories || setting == kGroups; }

long WriteSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, const SettingValue& value) {
  // Only the path settings use this. An empty first is written as an empty string, so front() is
  // never called on an empty vector.
  const std::string text = value.first.empty() ? std::string() : value.first.front();
  switch (setting) {
    case kDirectories:
      return settings.SetPrinterDirectories(ToList(value.first), ToList(value.second));
    case kNewPrinterDirectory:
      return settings.SetNewPrinterDirectory(ZEPUnicodeString(text.c_str()));
    case kDriverConfigurationPath:
      return settings.SetDriverConfigurationPath(ZEPUnicodeString(text.c_str()));
    case kGroups: {
      ZEPListValZEPUnicodeString printers = ToList(value.second);
      return settings.SetPrinterGroups(ToList(value.first), printers);
    }
  }
  // Reached only for a value outside the enum; no setter has been called then.
  return -1;
}

// The value is overwritten whatever the getter returns, so check the result before relying on it.
// For a value outside the enum the result stays -1 and the value becomes Path("").
long ReadSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, SettingValue* value) {
  ZEPListValZEPUnicodeString first;
  ZEPListValZEPUnicodeString second;
  ZEPUnicodeString text;
  long result = -1;
  switch (setting) {
    case kDirectories:
      result = settings.GetPrinterDirectories(first, second);
      break;
    case kNewPrinterDirectory:
      result = settings.GetNewPrinterDirectory(text);
      break;
    case kDriverConfigurationPath:
      result = settings.GetDriverConfigurationPath(text);
      break;
    case kGroups:
      result = settings.GetPrinterGroups(first, second);
      break;
  }
  *value = IsListSetting(setting) ? Lists(FromList(first), FromList(second))
                                  : Path(text.ConvertToChar());
  return result;
}

long LockSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, unsigned char lock) {
  switch (setting) {
    case kDirectories:
      return settings.SetPrinterDirectoriesLock(lock);
    case kNewPrinterDirectory:
      return settings.SetNewPrinterDirectoryLock(lock);
    case kDriverConfigurationPath:
      return settings.SetDriverConfigurationPathLock(lock);
    case kGroups:
      return settings.SetPrinterGroupsLock(lock);
  }
  return -1;
}

long DescribeSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, ZEPSettingInfo* info) {
  switch (setting) {
    case kDirectories:
      return settings.GetPrinterDirectoriesInfo(info);
    case kNewPrinterDirectory:
      return settings.GetNewPrinterDirectoryInfo(info);
    case kDriverConfigurationPath:
      return settings.GetDriverConfigurationPathInfo(info);
    case kGroups:
      return settings.GetPrinterGroupsInfo(info);
  }
  return -1;
}

// A failing setting does not stop the loop; the later ones are still written, and each code stands
// at its own setting's index.
SettingResults WriteAll(ZEPIPrtPrintersSettingAtt& settings, const PrinterSettings& values) {
  SettingResults results{};
  for (Setting setting : kAllSettings)
    results[setting] = WriteSetting(settings, setting, values[setting]);
  return results;
}

SettingResults ReadAll(ZEPIPrtPrintersSettingAtt& settings, PrinterSettings* values) {
  SettingResults results{};
  for (Setting setting : kAllSettings)
    results[setting] = ReadSetting(settings, setting, &(*values)[setting]);
  return results;
}

// The entries must follow the order of Setting, since callers index them by it. The ${...} names
// are plain text here, so a comparison with these values expects them unexpanded.
PrinterSettings StoredEmptyReadsAsDefaults() {
  return {Lists({"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}"}, {"Free", "Free"}),
          Path("${ZEPUserSettingPath}"), Path("${ZEPUserSettingPath}/Printers/Drivers.cfg"),
          Lists({}, {})};
}

}  // namespace prtpersistence
