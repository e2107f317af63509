/*
 * Works out a save in memory: each change is merged with the entry held for its key, then held and
 * merged entries are paired by key to make the record.
 */
#include "storage/ZEPSettingSavePlan.h"

#include <optional>
#include <string>

#include "storage/ZEPSettingHistory.h"

ZEPSettingSave ZEPPlanSettingSave(const ZEPSettingLayerContent& held,
                                  const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                  std::int64_t version) {
  ZEPSettingSave save;
  save.entries.reserve(changes.size());
  std::vector<ZEPSettingEntry> after;
  after.reserve(changes.size());
  for (const ZEPSettingChange& change : changes) {
    auto found = held.find(change.key);
    ZEPSettingEntry entry = change.AppliedTo(found != held.end() ? &found->second : nullptr);
    save.entries.emplace_back(
        change.key, entry.IsEmpty() ? std::nullopt : std::optional<ZEPSettingEntry>(entry));
    after.push_back(save.entries.back().AppliedTo(nullptr));
  }
  // Each written key from what the file held to its whole entry; when the
  // file is emptied first, every other key it held goes.
  ZEPSettingTransitions transitions;
  for (std::size_t i = 0; i < save.entries.size(); ++i) {
    auto was = held.find(save.entries[i].key);
    // These pointers borrow from held and after; after is complete by now, so no later growth can
    // move its entries.
    transitions[save.entries[i].key] = {was != held.end() ? &was->second : nullptr, &after[i]};
  }
  if (replaceAll) {
    // try_emplace leaves the keys paired above alone: with a and b held and only a changed, just b
    // is added, going to null.
    for (const auto& [key, entry] : held)
      transitions.try_emplace(key, ZEPSettingKeyTransition{&entry, nullptr});
  }
  save.record = ZEPRecordOfSave(version, transitions);
  return save;
}
