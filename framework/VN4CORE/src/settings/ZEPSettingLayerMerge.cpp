#include "settings/ZEPSettingLayerMerge.h"

namespace {

const ZEPSettingEntry kNone;

const ZEPSettingEntry& EntryOf(const ZEPSettingLayerContent& layer, const std::string& key) {
  auto found = layer.find(key);
  return found != layer.end() ? found->second : kNone;
}

// What the file held for a key: its noted entry, or else the working set's.
const ZEPSettingEntry& FileEntry(const ZEPNotedEntries& fileBase, const std::string& key,
                                 const ZEPSettingEntry& working) {
  auto base = fileBase.find(key);
  if (base == fileBase.end()) return working;
  return base->second ? *base->second : kNone;
}

// Each part of `mine` still as the file held it (`was`) takes the file's
// part now (`is`).
ZEPSettingEntry TakeUp(ZEPSettingEntry mine, const ZEPSettingEntry& was,
                       const ZEPSettingEntry& is) {
  if (mine.value == was.value) mine.value = is.value;
  if (mine.SameLock(was)) {
    mine.locked = is.locked;
    mine.lockReason = is.lockReason;
  }
  return mine;
}

std::optional<ZEPSettingEntry> Noted(ZEPSettingEntry entry) {
  return entry.IsEmpty() ? std::nullopt : std::optional<ZEPSettingEntry>(std::move(entry));
}

}  // namespace

std::vector<ZEPSettingChange> ZEPChangesSinceFile(const ZEPSettingLayerContent& working,
                                                  const ZEPNotedEntries& fileBase) {
  std::vector<ZEPSettingChange> changes;
  for (const auto& [key, base] : fileBase) {
    const ZEPSettingEntry& was = base ? *base : kNone;
    const ZEPSettingEntry& is = EntryOf(working, key);
    ZEPSettingChange change;
    change.key = key;
    if (was.value != is.value) {
      change.setsValue = true;
      change.value = is.value;
    }
    if (!was.SameLock(is)) {
      change.setsLock = true;
      change.locked = is.locked;
      change.lockReason = is.lockReason;
    }
    if (change.setsValue || change.setsLock) changes.push_back(std::move(change));
  }
  return changes;
}

void ZEPTakeUpFile(ZEPSettingLayerContent& working, ZEPNotedEntries& undo,
                   const ZEPNotedEntries& fileBase, const ZEPSettingLayerContent& fileAfter) {
  // The rollback point first, while the working set is still the one the
  // file was last known beside. (Where no key is noted, the rollback point
  // is the working set, and takes up the same.)
  for (auto& [key, entry] : undo) {
    const ZEPSettingEntry& was = FileEntry(fileBase, key, EntryOf(working, key));
    entry = Noted(TakeUp(entry ? *entry : kNone, was, EntryOf(fileAfter, key)));
  }
  // Then the working set: every key it holds or the file holds, in order.
  ZEPSettingLayerContent taken;
  auto mine = working.begin();
  auto file = fileAfter.begin();
  while (mine != working.end() || file != fileAfter.end()) {
    const bool fromMine =
        mine != working.end() && (file == fileAfter.end() || mine->first <= file->first);
    const bool fromFile =
        file != fileAfter.end() && (mine == working.end() || file->first <= mine->first);
    const std::string& key = fromMine ? mine->first : file->first;
    const ZEPSettingEntry& own = fromMine ? mine->second : kNone;
    ZEPSettingEntry result =
        TakeUp(own, FileEntry(fileBase, key, own), fromFile ? file->second : kNone);
    if (!result.IsEmpty()) taken.emplace_hint(taken.end(), key, std::move(result));
    if (fromMine) ++mine;
    if (fromFile) ++file;
  }
  working = std::move(taken);
}

void ZEPTakeUpOwnSave(const ZEPSettingLayerContent& working, ZEPNotedEntries& undo,
                      const ZEPNotedEntries& fileBase) {
  // Only keys noted in both can change: elsewhere the file held the working
  // set's entry already. The smaller of the two is walked and the other
  // looked up, so a save after many uncommitted writes costs what it saved.
  auto takeUp = [&](const std::string& key, std::optional<ZEPSettingEntry>& entry,
                    const std::optional<ZEPSettingEntry>& base) {
    entry = Noted(TakeUp(entry ? *entry : kNone, base ? *base : kNone, EntryOf(working, key)));
  };
  if (fileBase.size() <= undo.size()) {
    for (const auto& [key, base] : fileBase) {
      auto noted = undo.find(key);
      if (noted != undo.end()) takeUp(key, noted->second, base);
    }
  } else {
    for (auto& [key, entry] : undo) {
      auto base = fileBase.find(key);
      if (base != fileBase.end()) takeUp(key, entry, base->second);
    }
  }
}
