// What a save writes and records, for every backend: each change merged
// with what the file holds for its key, and the save's record.
#ifndef ZEPSettingSavePlan_h
#define ZEPSettingSavePlan_h

#include <cstdint>
#include <vector>

#include "ZEPSettingBackend.h"
#include "ZEPSettingLayerContent.h"

// The save that applies `changes` to a file holding `held` (its entries of
// the changed keys at least; every entry when `replaceAll`), whose newest
// record is to be of `version`. A change of one part (a value, a lock)
// keeps the other part as the file holds it: each key is written whole as
// the merge of the two. The record (ZEPRecordOfSave) takes `version`, now,
// this process's user and host, and the keys whose entry the save changes,
// in order, with what each changed (every key the file held and the save
// leaves out, when `replaceAll`).
ZEPSettingSave ZEPPlanSettingSave(const ZEPSettingLayerContent& held,
                                  const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                  std::int64_t version);

#endif
