// What a key of a repository reads as, and how it changed: the records the
// repository hands the change notifier, key by key, before the notifier
// joins them into one event per setting.
#ifndef ZEPSettingKeyChange_h
#define ZEPSettingKeyChange_h

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZEPSettingChangeNotification.h"
#include "ZEPSettingInfo.h"
#include "ZEPSettingLayerContent.h"

// What the getters and GetInfo answer of one key.
struct ZEPSettingKeyState {
  std::optional<ZEPSettingValue> value;
  int originLevel = ZEPSettingLevelNone;  // a level, ZEPSettingLevelUser, or none: a default
  bool fromCopy = false;                  // the origin level is served from the user's copy
  int lockLevel = ZEPSettingLevelNone;    // the most authoritative locking layer, or none

  bool operator==(const ZEPSettingKeyState& other) const = default;
};

// The ZEPSettingChanged... bits that differ between two states.
inline unsigned int ZEPSettingChangedParts(const ZEPSettingKeyState& before,
                                           const ZEPSettingKeyState& after) {
  unsigned int parts = 0;
  if (before.value != after.value) parts |= ZEPSettingChangedValue;
  if (before.lockLevel != after.lockLevel) parts |= ZEPSettingChangedLock;
  if (before.originLevel != after.originLevel || before.fromCopy != after.fromCopy)
    parts |= ZEPSettingChangedOrigin;
  return parts;
}

// GetInfo's words for a state.
inline ZEPSettingChangeState ZEPSettingChangeStateOf(const ZEPSettingKeyState& state) {
  ZEPSettingChangeState told;
  told.origin = state.originLevel == ZEPSettingLevelNone   ? ZEPSettingOriginDefault
                : state.originLevel == ZEPSettingLevelUser ? ZEPSettingOriginUser
                                                           : ZEPSettingOriginAdmin;
  told.originLevel = state.originLevel;
  told.fromCopy = state.fromCopy ? 1 : 0;
  told.locked = state.lockLevel != ZEPSettingLevelNone ? 1 : 0;
  told.lockLevel = state.lockLevel;
  return told;
}

// One key's change, and where it came from.
struct ZEPSettingKeyChange {
  std::string key;
  ZEPSettingKeyState before;
  ZEPSettingKeyState after;
  ZEPSettingChangeCause cause = ZEPSettingChangeOwnCommit;
  int level = ZEPSettingLevelUser;  // the layer it came from
  std::int64_t version = 0;         // that layer's version then
};

// A layer's file, as the notifier watches it: the layer's rank in its
// repository (levels first, most authoritative first; the user's own file
// last, in user mode), its directory, the file's name there, and the names
// of the files beside it whose coming and going change how it reads (the
// storage's journal and log).
struct ZEPSettingLayerFile {
  std::size_t rank = 0;
  std::string directory;
  std::string fileName;
  std::vector<std::string> changeFileNames;
};

#endif
