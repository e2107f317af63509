// The controller's settings lock, and the setting-controller operations that
// hold it around the base class's.
#include "ZEPPrtSettingsLock.h"

#include "ZEPPrtPrintersSettingCtrl.h"

namespace {

// One controller per process, so one lock. Never destroyed: a client may
// still call the controller while the process exits.
std::recursive_mutex& SettingsMutex() {
  static std::recursive_mutex* mutex = new std::recursive_mutex;
  return *mutex;
}

}  // namespace

ZEPPrtSettingsLock::ZEPPrtSettingsLock() : _held(SettingsMutex()) {}

ZEPPrtSettingsLock::~ZEPPrtSettingsLock() = default;

HRESULT ZEPPrtPrintersSettingCtrl::Commit(int save) {
  const ZEPPrtSettingsLock lock;
  return ZEPSysSettingController::Commit(save);
}

HRESULT ZEPPrtPrintersSettingCtrl::Rollback() {
  const ZEPPrtSettingsLock lock;
  return ZEPSysSettingController::Rollback();
}

HRESULT ZEPPrtPrintersSettingCtrl::ResetToAdminValues(char** names, int count) {
  const ZEPPrtSettingsLock lock;
  return ZEPSysSettingController::ResetToAdminValues(names, count);
}

HRESULT ZEPPrtPrintersSettingCtrl::SaveRepository(const char* repositoryName) {
  const ZEPPrtSettingsLock lock;
  return ZEPSysSettingController::SaveRepository(repositoryName);
}
