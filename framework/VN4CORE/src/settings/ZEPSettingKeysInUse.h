// The keys the settings of this process use: every key that a parameter map
// (ZEPSysParamMap) made in the process names. A component makes its maps
// when it is loaded, before any repository is read.
#ifndef ZEPSettingKeysInUse_h
#define ZEPSettingKeysInUse_h

#include <memory>
#include <set>
#include <string>

// Adds the keys of a map as it is made (`keys`: null-ended).
void ZEPNoteSettingKeysInUse(char** keys);

// The keys named so far; null when no map was made.
std::shared_ptr<const std::set<std::string>> ZEPSettingKeysInUse();

#endif
