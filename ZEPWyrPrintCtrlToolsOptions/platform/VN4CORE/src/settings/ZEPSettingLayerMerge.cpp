/*
 * Compares two setting layers into a list of changes, and carries the difference between two
 * layers over into a third. Both functions let a default-constructed entry stand for a missing
 * key, so additions, removals and edits all pass through the same comparison of value and lock.
 */
#include "settings/ZEPSettingLayerMerge.h"

#include <set>
#include <string>

namespace {

const ZEPSettingEntry* Find(const ZEPSettingLayerContent& layer, const std::string& key) {
  auto it = layer.find(key);
  return it != layer.end() ? &it->second : nullptr;
}

}  // namespace

std::vector<ZEPSettingChange> ZEPDiffSettingLayers(const ZEPSettingLayerContent& from,
                                                   const ZEPSettingLayerContent& to) {
  const ZEPSettingEntry none;
  std::vector<ZEPSettingChange> changes;
  auto compare = [&](const std::string& key, const ZEPSettingEntry& was,
                     const ZEPSettingEntry& is) {
    ZEPSettingChange change;
    change.key = key;
    if (was.value != is.value) {
      change.setsValue = true;
      // May be empty: together with setsValue that means the value is removed, unlike a change
      // that leaves it alone.
      change.value = is.value;
    }
    if (was.locked != is.locked) {
      change.setsLock = true;
      change.locked = is.locked;
    }
    if (change.setsValue || change.setsLock) changes.push_back(std::move(change));
  };
  for (const auto& [key, entry] : to) {
    const ZEPSettingEntry* was = Find(from, key);
    compare(key, was != nullptr ? *was : none, entry);
  }
  // Only keys gone from `to` are compared here; those in both layers were handled above and would
  // otherwise be reported twice.
  for (const auto& [key, entry] : from) {
    if (Find(to, key) == nullptr) compare(key, entry, none);
  }
  return changes;
}

void ZEPRebaseSettingLayer(ZEPSettingLayerContent& layer, const ZEPSettingLayerContent& before,
                           const ZEPSettingLayerContent& after) {
  const ZEPSettingEntry none;
  // The union of both sides, so keys added and keys removed are both visited. A key found only in
  // `layer` is not touched.
  std::set<std::string> keys;
  for (const auto& item : before) keys.insert(item.first);
  for (const auto& item : after) keys.insert(item.first);
  for (const std::string& key : keys) {
    const ZEPSettingEntry* was = Find(before, key);
    const ZEPSettingEntry* is = Find(after, key);
    if (was == nullptr) was = &none;
    if (is == nullptr) is = &none;
    auto found = layer.find(key);
    // With value A in `before` and B in `after`, a layer still holding A takes B, while one
    // holding C keeps C.
    ZEPSettingEntry entry = found != layer.end() ? found->second : none;
    // Each part changed here since `before` is ours and wins.
    if (entry.value == was->value) entry.value = is->value;
    if (entry.locked == was->locked) entry.locked = is->locked;
    if (entry.IsEmpty()) {
      if (found != layer.end()) layer.erase(found);
    } else if (found != layer.end()) {
      found->second = std::move(entry);
    } else {
      layer.emplace(key, std::move(entry));
    }
  }
}
