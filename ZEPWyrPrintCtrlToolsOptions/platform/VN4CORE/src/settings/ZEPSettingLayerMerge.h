// Comparing and merging layers: what a save writes, and how the working set
// takes up what other processes saved.
#ifndef ZEPSettingLayerMerge_h
#define ZEPSettingLayerMerge_h

#include <vector>

#include "ZEPSettingLayerContent.h"

// The changes that turn `from` into `to`, one per key whose entry differs.
std::vector<ZEPSettingChange> ZEPDiffSettingLayers(const ZEPSettingLayerContent& from,
                                                   const ZEPSettingLayerContent& to);

// Every entry of `layer` that still equals its entry in `before` (or is
// absent from both) takes its entry in `after`; the entries `layer` changed
// since `before` stay as they are.
void ZEPRebaseSettingLayer(ZEPSettingLayerContent& layer, const ZEPSettingLayerContent& before,
                           const ZEPSettingLayerContent& after);

// Applies `changes` to `layer`.
void ZEPApplySettingChanges(ZEPSettingLayerContent& layer,
                            const std::vector<ZEPSettingChange>& changes);

#endif
