/*
 * Answers from the component's table what counts as empty for a setting and which default applies
 * at this moment.
 */
#include "SettingValues.h"

namespace zepprtadmin {

bool IsEmptyValue(SettingId setting, const SettingValue& value) {
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting), [&](const ZEPPrtPathKind&) { return value.path.empty(); },
      [&](const ZEPPrtListKind&) { return value.entries.empty(); });
}

std::optional<SettingValue> DefaultValueNow(SettingId setting) {
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting),
      [](const ZEPPrtPathKind& path) -> std::optional<SettingValue> {
        const char* text = path.DefaultNow();
        // A default that is missing or empty counts as none, so a returned value is never empty.
        if (text == nullptr || *text == '\0') return std::nullopt;
        SettingValue value;
        value.path = text;
        return value;
      },
      [](const ZEPPrtListKind& list) -> std::optional<SettingValue> {
        SettingValue value;
        // Only entries whose onlyWith condition holds now are taken; if none holds, the result is
        // nothing.
        for (const ZEPPrtDefaultEntry& entry : list.defaults)
          if (ZEPPrtDefaultApplies(entry.onlyWith))
            value.entries.push_back({entry.first, entry.second});
        if (value.entries.empty()) return std::nullopt;
        return value;
      });
}

// Goes by the table alone and does not ask ZEPPrtDefaultApplies, as DefaultValueNow does.
bool ListHasDefaultEntries(SettingId setting) {
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting), [](const ZEPPrtPathKind&) { return false; },
      [](const ZEPPrtListKind& list) { return !list.defaults.empty(); });
}

}  // namespace zepprtadmin
