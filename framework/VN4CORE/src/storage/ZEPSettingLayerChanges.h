// Applying changes to a layer: what a save does to the file's content, and
// what the file holds after it.
#ifndef ZEPSettingLayerChanges_h
#define ZEPSettingLayerChanges_h

#include <vector>

#include "ZEPSettingLayerContent.h"

// Applies `changes` to `layer`, each part a change gives (value, lock)
// replacing that part of its key's entry; a key left with neither is
// dropped.
void ZEPApplySettingChanges(ZEPSettingLayerContent& layer,
                            const std::vector<ZEPSettingChange>& changes);

#endif
