// What one layer of a settings repository holds: for each key, an optional
// value (integers or UTF-8 strings) and a lock flag, with the reason its
// administrator gave for the lock.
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
#include <string_view>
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
  ZEPSettingEntry() = default;
  ZEPSettingEntry(std::optional<ZEPSettingValue> entryValue, bool entryLocked = false,
                  std::string reason = {})
      : value(std::move(entryValue)), locked(entryLocked), lockReason(std::move(reason)) {}

  std::optional<ZEPSettingValue> value;  // none: the layer holds no value for the key
  bool locked = false;                   // the layer locks the key
  // Why: a short text for the users the lock refuses (empty: none given).
  // Only a locked entry holds one (ZEPIsStorableLockReason).
  std::string lockReason;

  bool IsEmpty() const { return !value && !locked; }
  // The lock part: the flag and its reason.
  bool SameLock(const ZEPSettingEntry& other) const {
    return locked == other.locked && lockReason == other.lockReason;
  }
  bool operator==(const ZEPSettingEntry& other) const = default;
};

// The order of keys: std::string's (bytes compared as unsigned char), for
// any string-like key without making a string. Keys mostly differ in their
// first byte, which is compared inline before the rest.
struct ZEPSettingKeyLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    if (!a.empty() && !b.empty() && a.front() != b.front()) {
      return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
    }
    return a < b;
  }
};

// Ordered by key; looked up by any string-like key without making a string.
typedef std::map<std::string, ZEPSettingEntry, ZEPSettingKeyLess> ZEPSettingLayerContent;

// One key's change to a layer, in two parts that are given or left out
// apart: a change of the value leaves the key's lock (and its reason) as the
// layer holds it, and a change of the lock leaves its value. So a save that
// changed only a lock carries nothing of a value another process may have
// changed since, and the other way round.
struct ZEPSettingChange {
  std::string key;
  bool setsValue = false;
  std::optional<ZEPSettingValue> value;  // when setsValue: the new value, or none to remove it
  bool setsLock = false;
  bool locked = false;     // when setsLock: the new lock flag
  std::string lockReason;  // when setsLock and locked: the lock's reason

  ZEPSettingChange() = default;
  // The whole entry: its value and its lock; none removes the key.
  ZEPSettingChange(std::string changedKey, std::optional<ZEPSettingEntry> entry)
      : key(std::move(changedKey)),
        setsValue(true),
        value(entry ? entry->value : std::nullopt),
        setsLock(true),
        locked(entry && entry->locked),
        lockReason(entry && entry->locked ? entry->lockReason : std::string()) {}

  static ZEPSettingChange OfValue(std::string changedKey, std::optional<ZEPSettingValue> value) {
    ZEPSettingChange change;
    change.key = std::move(changedKey);
    change.setsValue = true;
    change.value = std::move(value);
    return change;
  }
  static ZEPSettingChange OfLock(std::string changedKey, bool locked, std::string reason = {}) {
    ZEPSettingChange change;
    change.key = std::move(changedKey);
    change.setsLock = true;
    change.locked = locked;
    if (locked) change.lockReason = std::move(reason);
    return change;
  }

  // What `entry` (null: the layer has no such key) becomes with this change.
  ZEPSettingEntry AppliedTo(const ZEPSettingEntry* entry) const {
    ZEPSettingEntry result = entry != nullptr ? *entry : ZEPSettingEntry();
    if (setsValue) result.value = value;
    if (setsLock) {
      result.locked = locked;
      result.lockReason = locked ? lockReason : std::string();
    }
    return result;
  }

  bool operator==(const ZEPSettingChange& other) const = default;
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
