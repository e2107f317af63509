// The controller's settings lock, and the setting-controller operations that
// hold it around the base class's.
#include "ZEPPrtSettingsLock.h"

#include "ZEPPrtPrintersSettingCtrl.h"

// One controller per process, so one lock: the framework's lock of the
// controller's repository "Printers", which the controller's clients hold
// too around an edit made of several of its operations.
ZEPPrtSettingsLock::ZEPPrtSettingsLock() : _held("Printers") {}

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
