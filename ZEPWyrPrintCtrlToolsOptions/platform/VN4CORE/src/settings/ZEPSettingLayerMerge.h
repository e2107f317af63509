// Comparing and merging layers: what a save writes, and how the working set
// takes up what other processes saved.
#ifndef ZEPSettingLayerMerge_h
#define ZEPSettingLayerMerge_h

#include <vector>

#include "ZEPSettingLayerContent.h"

// The changes that turn `from` into `to`, one per key whose entry differs,
// each carrying only the parts (value, lock) that differ.
std::vector<ZEPSettingChange> ZEPDiffSettingLayers(const ZEPSettingLayerContent& from,
                                                   const ZEPSettingLayerContent& to);

// Takes up in `layer` what changed from `before` to `after`, part by part:
// a key's value that still equals its value in `before` takes its value in
// `after`, and the same for its lock; the parts `layer` changed since
// `before` stay as they are.
void ZEPRebaseSettingLayer(ZEPSettingLayerContent& layer, const ZEPSettingLayerContent& before,
                           const ZEPSettingLayerContent& after);

#endif
