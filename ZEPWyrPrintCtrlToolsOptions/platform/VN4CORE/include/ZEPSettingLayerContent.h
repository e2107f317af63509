// What one layer of a settings repository holds: for each key, an optional
// value (integers or UTF-8 strings) and a lock flag.
//
// A layer is the user's own file, one administration level's file, or the
// working set in memory. A key that has neither a value nor a lock is not in
// the layer at all: ZEPNormalizeSettingLayer drops such entries, so two
// layers that mean the same compare equal.
#ifndef ZEPSettingLayerContent_h
#define ZEPSettingLayerContent_h

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ZEPSettingValue {
  enum class Kind { Integers, Strings };

  Kind kind = Kind::Integers;
  std::vector<int> integers;         // when kind is Integers
  std::vector<std::string> strings;  // when kind is Strings; UTF-8

  static ZEPSettingValue OfIntegers(std::vector<int> values) {
    ZEPSettingValue value;
    value.kind = Kind::Integers;
    value.integers = std::move(values);
    return value;
  }
  static ZEPSettingValue OfStrings(std::vector<std::string> values) {
    ZEPSettingValue value;
    value.kind = Kind::Strings;
    value.strings = std::move(values);
    return value;
  }

  bool operator==(const ZEPSettingValue& other) const = default;
};

struct ZEPSettingEntry {
  std::optional<ZEPSettingValue> value;  // none: the layer holds no value for the key
  bool locked = false;                   // the layer locks the key

  bool IsEmpty() const { return !value && !locked; }
  bool operator==(const ZEPSettingEntry& other) const = default;
};

typedef std::map<std::string, ZEPSettingEntry> ZEPSettingLayerContent;

// One key's change between two layers: the key's new entry, or none to
// remove the key.
struct ZEPSettingChange {
  std::string key;
  std::optional<ZEPSettingEntry> entry;
};

// Drops the entries that hold neither a value nor a lock.
inline void ZEPNormalizeSettingLayer(ZEPSettingLayerContent& layer) {
  for (auto it = layer.begin(); it != layer.end();) {
    if (it->second.IsEmpty()) {
      it = layer.erase(it);
    } else {
      ++it;
    }
  }
}

#endif
