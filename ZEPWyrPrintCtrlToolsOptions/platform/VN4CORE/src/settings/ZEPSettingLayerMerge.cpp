#include "settings/ZEPSettingLayerMerge.h"

#include <set>
#include <string>

namespace {

const ZEPSettingEntry* Find(const ZEPSettingLayerContent& layer, const std::string& key) {
  auto it = layer.find(key);
  return it != layer.end() ? &it->second : nullptr;
}

bool SameEntry(const ZEPSettingEntry* a, const ZEPSettingEntry* b) {
  if (a == nullptr || b == nullptr) {
    return a == b;
  }
  return *a == *b;
}

}  // namespace

std::vector<ZEPSettingChange> ZEPDiffSettingLayers(const ZEPSettingLayerContent& from,
                                                   const ZEPSettingLayerContent& to) {
  std::vector<ZEPSettingChange> changes;
  for (const auto& [key, entry] : to) {
    if (!SameEntry(Find(from, key), &entry)) {
      changes.push_back({key, entry});
    }
  }
  for (const auto& [key, entry] : from) {
    if (Find(to, key) == nullptr) {
      changes.push_back({key, std::nullopt});
    }
  }
  return changes;
}

void ZEPRebaseSettingLayer(ZEPSettingLayerContent& layer, const ZEPSettingLayerContent& before,
                           const ZEPSettingLayerContent& after) {
  std::set<std::string> keys;
  for (const auto& item : before) keys.insert(item.first);
  for (const auto& item : after) keys.insert(item.first);
  for (const std::string& key : keys) {
    if (!SameEntry(Find(layer, key), Find(before, key))) {
      continue;  // changed here since `before`: ours wins
    }
    const ZEPSettingEntry* taken = Find(after, key);
    if (taken != nullptr) {
      layer[key] = *taken;
    } else {
      layer.erase(key);
    }
  }
}

void ZEPApplySettingChanges(ZEPSettingLayerContent& layer,
                            const std::vector<ZEPSettingChange>& changes) {
  for (const ZEPSettingChange& change : changes) {
    if (change.entry && !change.entry->IsEmpty()) {
      layer[change.key] = *change.entry;
    } else {
      layer.erase(change.key);
    }
  }
}
