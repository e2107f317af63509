// What a layer's status keeps of the record of the save it was read at: its
// facts (version, when, by whom, where, the keys it changed, whether the
// file keeps its values), not the values it changed. Those may be the whole
// layer once more (the save that stored a long list), and the repository
// holds the layer itself already; the file keeps them, and the history
// (ZEPSettingRepositoryHistory) reads them back.
#ifndef ZEPLayerRecordFacts_h
#define ZEPLayerRecordFacts_h

#include <utility>
#include <vector>

#include "ZEPSettingStorage.h"

inline ZEPSettingFileRecord ZEPLayerRecordFacts(ZEPSettingFileRecord record) {
  // Released, not only emptied: the memory goes back before the layer is
  // read through.
  std::vector<ZEPSettingRecordedChange>().swap(record.changes);
  return record;
}

#endif
