// The process's change notifier (ZEPSettingChangeNotification.h tells what a
// client sees): what the repositories and the controllers tell it.
#ifndef ZEPSettingChangeNotifier_h
#define ZEPSettingChangeNotifier_h

#include <memory>
#include <string>
#include <vector>

#include "settings/ZEPSettingKeyChange.h"

class ZEPSettingRepository;
class ZEPSysSettingController;

// A repository's commit: its keys' changes, told at the next dispatch. Takes
// only the notifier's innermost lock, so a repository calls it holding its
// own. Nothing is kept in a child made by fork(): its commits are not the
// parent's, and it dispatches nothing.
void ZEPSettingChangeNotifierTell(const std::string& repositoryName,
                                  std::vector<ZEPSettingKeyChange> changes);

// The controllers, the publishers of the events: each one made is told of
// its repository's changes (and its repository watched) until it is
// destroyed. A controller destroyed while another thread delivers waits
// until that delivery ends.
void ZEPSettingChangeNotifierAddController(ZEPSysSettingController* controller,
                                           const std::shared_ptr<ZEPSettingRepository>& repository);
void ZEPSettingChangeNotifierRemoveController(ZEPSysSettingController* controller);

#endif
