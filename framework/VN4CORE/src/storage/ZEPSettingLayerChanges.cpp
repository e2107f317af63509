/*
 * Merges a list of changes into a layer's map in place, key by key.
 */
#include "storage/ZEPSettingLayerChanges.h"

void ZEPApplySettingChanges(ZEPSettingLayerContent& layer,
                            const std::vector<ZEPSettingChange>& changes) {
  // Taken in list order: a second change of a key merges with what the first left.
  for (const ZEPSettingChange& change : changes) {
    auto found = layer.find(change.key);
    ZEPSettingEntry entry = change.AppliedTo(found != layer.end() ? &found->second : nullptr);
    if (entry.IsEmpty()) {
      if (found != layer.end()) layer.erase(found);
    } else if (found != layer.end()) {
      found->second = std::move(entry);
    } else {
      layer.emplace(change.key, std::move(entry));
    }
  }
}
