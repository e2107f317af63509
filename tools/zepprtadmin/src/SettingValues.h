// What the component's table says of a setting's values: when one is
// empty, and what the getter hands out for a stored empty value (its
// default, as the environment makes it now).
#ifndef ZEPPRTADMIN_SETTING_VALUES_H
#define ZEPPRTADMIN_SETTING_VALUES_H

#include <optional>

#include "PrinterSettings.h"

namespace zepprtadmin {

// True for an empty text (a path) or no entry (a list).
bool IsEmptyValue(SettingId setting, const SettingValue& value);

// What the setting's getter hands out now for a stored empty value, when
// that is not empty: a path's default, a list's default entries. Nothing
// when a stored empty value reads back empty.
std::optional<SettingValue> DefaultValueNow(SettingId setting);

// True when the setting's getter hands out default entries for a stored
// empty list (the printer directories): what setting an empty list would
// give.
bool ListHasDefaultEntries(SettingId setting);

}  // namespace zepprtadmin

#endif
