// The settings as one layer's content holds them (a file's content after a
// save, as its history tells it): each setting's value and lock, read from
// its keys as the component's table names them.
#ifndef ZEPPRTADMIN_LAYER_SETTINGS_H
#define ZEPPRTADMIN_LAYER_SETTINGS_H

#include <optional>
#include <string>

#include "PrinterSettings.h"
#include "ZEPSettingLayerContent.h"

namespace zepprtadmin {

struct LayerSetting {
  // None: the layer holds no value of the setting (or one its keys do not
  // make: a list's count without its entries).
  std::optional<SettingValue> value;
  // The layer's lock of the setting: its reason ("" when none was given);
  // none when the layer does not lock it.
  std::optional<std::string> lock;
  bool operator==(const LayerSetting&) const = default;
};

// The setting in `content`: a path's text from its key; a list's entries
// from its count key and the first count strings of its two array keys (an
// empty list stores a count of 0); the lock of its first key, which the
// component locks with the others.
LayerSetting LayerSettingOf(const ZEPSettingLayerContent& content, SettingId setting);

}  // namespace zepprtadmin

#endif
