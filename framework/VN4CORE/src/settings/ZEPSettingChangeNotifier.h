// The process's change notifier (ZEPSettingChangeNotification.h tells what a
// client sees): what the repositories and the controllers tell it.
#ifndef ZEPSettingChangeNotifier_h
#define ZEPSettingChangeNotifier_h

#include <string>
#include <vector>

#include "settings/ZEPSettingKeyChange.h"

class ZEPSysSettingController;

// Whether the notifier listens (a descriptor was asked for): a repository
// that commits tells it what changed only then. Takes no lock.
bool ZEPSettingChangeNotifierListening();

// A repository's commit: its keys' changes, told at the next dispatch. Takes
// only the notifier's innermost lock, so a repository calls it holding its
// own.
void ZEPSettingChangeNotifierTell(const std::string& repositoryName,
                                  std::vector<ZEPSettingKeyChange> changes);

// The controllers, the publishers of the events: each one made is told of
// its repository's changes (and its repository watched) until it is
// destroyed. A controller destroyed while another thread delivers waits
// until that delivery ends.
void ZEPSettingChangeNotifierAddController(ZEPSysSettingController* controller);
void ZEPSettingChangeNotifierRemoveController(ZEPSysSettingController* controller);

#endif
