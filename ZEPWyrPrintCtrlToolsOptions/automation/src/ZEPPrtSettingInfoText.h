// The words in which the automation information triple describes a
// setting's administration state.
#ifndef ZEPPrtSettingInfoText_h
#define ZEPPrtSettingInfoText_h

#include "ZEPSettingInfo.h"
#include "ZEPUnicodeString.h"

// "default", "user" or "administration level N", from Origin / OriginLevel.
ZEPUnicodeString ZEPPrtOriginText(const ZEPSettingInfo& info);

// "" when the setting is not locked; else the level of LockLevel in the
// words of the origin ("user", "administration level N"), or "" when a lock
// names no level.
ZEPUnicodeString ZEPPrtLockLevelText(const ZEPSettingInfo& info);

#endif
