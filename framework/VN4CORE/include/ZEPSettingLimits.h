// The limits of every settings repository: how many values a key holds, how
// long a text and a key name may be. They are the framework's limits, which
// a component may rely on (a read can never fill more values than a key
// holds, so asking for more is known to fail), and the storage's: what the
// limits allow can always be saved, and a file beyond them is not one of
// ours.
#ifndef ZEPSettingLimits_h
#define ZEPSettingLimits_h

#include <cstddef>

#include "ZEPVN4COREExport.h"

// The most values one key holds. A write of more is refused (it returns 0
// and stores nothing) and a repository file holding more is not ours
// (ZEP_E_REPOSITORY_CORRUPT), so a read never fills more.
enum : long { ZEPSettingMaxValuesPerKey = 1L << 20 };

// The most bytes (UTF-8) one string value holds, 16 MiB. A string write
// with a longer text is refused (it returns 0 and stores nothing), so what
// a repository keeps can always be saved.
enum : long { ZEPSettingMaxValueBytes = 16L * 1024 * 1024 };

// The most bytes one key name holds, 64 KiB. A write, Lock or Unlock of a
// longer key is refused as for a null key (0, or E_INVALIDARG), so the
// longest key with the longest value can always be saved.
enum : long { ZEPSettingMaxKeyBytes = 64L * 1024 };

// The most bytes a repository file may have, 64 MiB: an administration
// level, its copy or the user's file that is larger is refused by its size
// before anything of it is read (ZEP_E_REPOSITORY_TOO_LARGE). It bounds
// what every reader of a level spends on it, whatever keys it holds: a
// level of 100,000 printer directories takes about 10 MiB. A save that
// would write a larger level is refused the same way.
enum : long long { ZEPSettingMaxFileBytes = 64LL * 1024 * 1024 };

// The most an administration level (or its copy) may hold under keys that
// no setting of the process uses, 1 MiB: key names, texts, 8 bytes per
// integer and 16 per key. The settings a process uses are those its
// components named in their parameter maps (ZEPSysParamMap); a level that
// holds more beyond them is refused as it is read
// (ZEP_E_LEVEL_FOREIGN_KEYS), before more of it is kept in memory. In a
// process that named no parameter map, no key is foreign.
enum : long { ZEPSettingMaxLevelForeignBytes = 1L << 20 };

// The most bytes (UTF-8) the reason given with a lock holds: a short text
// that users read in the line refusing their change ("ask the help desk,
// queue PRN").
enum : long { ZEPSettingMaxLockReasonBytes = 200 };

// The checks every repository makes: a key that is not null and at most
// ZEPSettingMaxKeyBytes long; a string value of at most
// ZEPSettingMaxValueBytes bytes; a lock reason of at most
// ZEPSettingMaxLockReasonBytes of well-formed UTF-8 on one line (no control
// character, U+0000 to U+001F and U+007F to U+009F), so that it reads the
// same in every message that shows it.
ZEP_VN4CORE_API bool ZEPIsStorableSettingKey(const char* key);
ZEP_VN4CORE_API bool ZEPIsStorableSettingText(std::size_t bytes);
ZEP_VN4CORE_API bool ZEPIsStorableLockReason(const char* reason, std::size_t bytes);

#endif
