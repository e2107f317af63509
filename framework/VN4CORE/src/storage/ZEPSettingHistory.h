// What a save's record keeps of the keys it changed, and walking a file's
// history back from its content (formats told in ZEPSettingStorage.h).
#ifndef ZEPSettingHistory_h
#define ZEPSettingHistory_h

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ZEPSettingLayerContent.h"
#include "ZEPSettingStorage.h"

// A key's entry before and after a save (null: the layer does not hold it).
// The entries are borrowed: they live in the caller's contents.
struct ZEPSettingKeyTransition {
  const ZEPSettingEntry* before = nullptr;
  const ZEPSettingEntry* after = nullptr;
};
typedef std::map<std::string, ZEPSettingKeyTransition, ZEPSettingKeyLess> ZEPSettingTransitions;

// The record of save `version`, made now by this process's user on this
// host, of the keys whose entry `transitions` changes (in their order).
// It keeps what each key changed (valuesKept) unless it changed more keys
// than a record names; the values two sides share at their start and end
// are cut from both.
ZEPSettingFileRecord ZEPRecordOfSave(std::int64_t version,
                                     const ZEPSettingTransitions& transitions);

// The bytes a record's kept values take, as ZEPSettingKeptHistoryBytes
// counts them.
std::int64_t ZEPRecordValueBytes(const ZEPSettingFileRecord& record);

// Walks `records` (newest first, as a file keeps them) back from
// `content`, what the file holds after the newest: see
// ZEPSettingHistoryVisitor.
void ZEPWalkSettingHistory(ZEPSettingLayerContent content,
                           const std::vector<ZEPSettingFileRecord>& records,
                           const ZEPSettingHistoryVisitor& visit);

#endif
