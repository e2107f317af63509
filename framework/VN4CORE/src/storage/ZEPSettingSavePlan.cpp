#include "storage/ZEPSettingSavePlan.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "storage/ZEPSaveIdentity.h"

ZEPSettingSave ZEPPlanSettingSave(const ZEPSettingLayerContent& held,
                                  const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                  const ZEPSettingFileRecord& last) {
  ZEPSettingSave save;
  save.entries.reserve(changes.size());
  for (const ZEPSettingChange& change : changes) {
    auto found = held.find(change.key);
    ZEPSettingEntry entry = change.AppliedTo(found != held.end() ? &found->second : nullptr);
    save.entries.emplace_back(
        change.key, entry.IsEmpty() ? std::nullopt : std::optional<ZEPSettingEntry>(entry));
  }
  ZEPSettingFileRecord& record = save.record;
  record.version = last.version + 1;
  record.time = ZEPCurrentTimeUtc();
  record.user = ZEPCurrentUserName();
  record.host = ZEPCurrentHostName();
  // The keys in order, so a record reads the same however the save was made.
  std::set<std::string> changed;
  std::set<std::string> written;
  for (const ZEPSettingChange& entry : save.entries) {
    written.insert(entry.key);
    const ZEPSettingEntry after = entry.AppliedTo(nullptr);
    auto was = held.find(entry.key);
    const bool existed = was != held.end();
    if (after.IsEmpty() ? existed : !existed || !(was->second == after)) changed.insert(entry.key);
  }
  if (replaceAll) {
    for (const auto& item : held)
      if (written.count(item.first) == 0) changed.insert(item.first);
  }
  record.keyCount = static_cast<std::int64_t>(changed.size());
  for (const std::string& key : changed) {
    if (record.keys.size() == static_cast<std::size_t>(ZEPSettingRecordedKeys)) break;
    record.keys.push_back(key);
  }
  return save;
}
