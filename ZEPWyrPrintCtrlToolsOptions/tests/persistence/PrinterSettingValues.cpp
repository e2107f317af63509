/*
 * Converts between plain test values and the component's string types, and drives the printer
 * settings interface one setting at a time. Each operation finds the setting's row in
 * ZEPPrtSettingTable; reads and writes then branch on whether the row is a path or a list kind,
 * while locking and describing go the same way for both. Results come back unchanged, so tests can
 * compare the exact codes. WriteAll and ReadAll repeat the single operations over kAllSettings.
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
  Strings items;
  // The component's list counts from 1, so the last valid index is Size() itself.
  for (int i = 1; i <= list.Size(); ++i) items.emplace_back(list[i].ConvertToChar());
  return items;
}

void PrintStrings(const Strings& items, std::ostream* out) {
  *out << "{";
  for (size_t i = 0; i < items.size(); ++i) *out << (i ? ", \"" : "\"") << items[i] << "\"";
  *out << "}";
}

// The enumerator is the row index, so the order of Setting must match that of the table.
const ZEPPrtSettingRow& RowOf(Setting setting) { return ZEPPrtSettingTable[setting]; }

}  // namespace

// Lists({"a", "b"}, {"c"}) prints as {"a", "b"} / {"c"}; a path shows an empty second list.
void PrintTo(const SettingValue& value, std::ostream* out) {
  PrintStrings(value.first, out);
  *out << " / ";
  PrintStrings(value.second, out);
}

SettingValue Lists(Strings first, Strings second) {
  return SettingValue{std::move(first), std::move(second)};
}

SettingValue Path(std::string text) { return SettingValue{{std::move(text)}, {}}; }

const char* SettingName(Setting setting) { return RowOf(setting).name; }

bool IsListSetting(Setting setting) {
  return ZEPPrtVisitKind(
      RowOf(setting), [](const ZEPPrtPathKind&) { return false; },
      [](const ZEPPrtListKind&) { return true; });
}

long WriteSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, const SettingValue& value) {
  return ZEPPrtVisitKind(
      RowOf(setting),
      [&](const ZEPPrtPathKind& path) -> long {
        // A path uses the first string alone; an empty list writes an empty path.
        const std::string text = value.first.empty() ? std::string() : value.first.front();
        return (settings.*path.set)(ZEPUnicodeString(text.c_str()));
      },
      [&](const ZEPPrtListKind& list) -> long {
        return list.set(settings, ToList(value.first), ToList(value.second));
      });
}

long ReadSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, SettingValue* value) {
  return ZEPPrtVisitKind(
      RowOf(setting),
      [&](const ZEPPrtPathKind& path) -> long {
        ZEPUnicodeString text;
        // The value is overwritten even when the getter fails, so callers must check the result as
        // well.
        const long result = (settings.*path.get)(text);
        *value = Path(text.ConvertToChar());
        return result;
      },
      [&](const ZEPPrtListKind& list) -> long {
        ZEPListValZEPUnicodeString first;
        ZEPListValZEPUnicodeString second;
        const long result = (settings.*list.get)(first, second);
        *value = Lists(FromList(first), FromList(second));
        return result;
      });
}

long LockSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, unsigned char lock) {
  return (settings.*RowOf(setting).setLock)(lock);
}

long DescribeSetting(ZEPIPrtPrintersSettingAtt& settings, Setting setting, ZEPSettingInfo* info) {
  return (settings.*RowOf(setting).getInfo)(info);
}

// A refused setting does not stop the rest: with the second and fourth locked, the results are {0,
// E_FAIL, 0, E_FAIL}.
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

PrinterSettings StoredEmptyReadsAsDefaults() {
  PrinterSettings defaults;
  for (Setting setting : kAllSettings) {
    defaults[setting] = ZEPPrtVisitKind(
        RowOf(setting),
        [](const ZEPPrtPathKind& path) {
          const char* text = path.DefaultNow();
          // A std::string cannot be built from null, so a missing default becomes an empty path.
          return Path(text != nullptr ? text : "");
        },
        [](const ZEPPrtListKind& list) {
          SettingValue entries;
          for (const ZEPPrtDefaultEntry& entry : list.defaults) {
            // Skipping the whole entry keeps both lists the same length and paired by position.
            if (!ZEPPrtDefaultApplies(entry.onlyWith)) continue;
            entries.first.emplace_back(entry.first);
            entries.second.emplace_back(entry.second);
          }
          return entries;
        });
  }
  return defaults;
}

}  // namespace prtpersistence
