// Comparing and merging the own layer with its file: what a save writes, and
// how the working set and the rollback point take up what the file holds
// after a save. The rollback point and the file's last known content are
// kept as the entries that differ from the working set (ZEPNotedEntries),
// so each operation costs what changed, except taking up a file that other
// processes changed, which costs what the file holds.
#ifndef ZEPSettingLayerMerge_h
#define ZEPSettingLayerMerge_h

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZEPSettingLayerContent.h"

// For each key noted, its entry at some point (none: the key was absent).
typedef std::map<std::string, std::optional<ZEPSettingEntry>, ZEPSettingKeyLess> ZEPNotedEntries;

// The changes that turn the file (`working` but for the keys of
// `fileBase`, which hold there what `fileBase` says) into `working`, one per
// key whose entry differs, each carrying only the parts (value, lock) that
// differ.
std::vector<ZEPSettingChange> ZEPChangesSinceFile(const ZEPSettingLayerContent& working,
                                                  const ZEPNotedEntries& fileBase);

// After a save that read the whole file again (`fileAfter`): the rollback
// point (`undo`, noted against `working`) and the working set take up, part
// by part, what the file holds wherever they still held what it held before
// (`fileBase` against `working`).
void ZEPTakeUpFile(ZEPSettingLayerContent& working, ZEPNotedEntries& undo,
                   const ZEPNotedEntries& fileBase, const ZEPSettingLayerContent& fileAfter);

// After a save that found no other writer: the file holds `working` now, and
// the rollback point takes that up where it held what the file held before.
void ZEPTakeUpOwnSave(const ZEPSettingLayerContent& working, ZEPNotedEntries& undo,
                      const ZEPNotedEntries& fileBase);

#endif
