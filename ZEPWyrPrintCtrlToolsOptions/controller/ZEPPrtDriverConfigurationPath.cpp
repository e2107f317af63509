// The driver configuration path setting: one string, default
// "${ZEPUserSettingPath}/Printers/Drivers.cfg" when ZEPUserSettingPath is set.
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtSettingAccess.h"

long ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPath(ZEPUnicodeString& path) {
  return ZEPPrtSettingAccess(*this).ReadStringSetting(
      ZEPPrtDriverConfigurationPathKeys, path, &ZEPPrtPrintersSettingCtrl::GetDefaultDriverCfgPath);
}

long ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPath(const ZEPUnicodeString& path) {
  return ZEPPrtSettingAccess(*this).WriteStringSetting(ZEPPrtDriverConfigurationPathKeys, path);
}

long ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock(unsigned char lock) {
  // The repository's own code, unchanged.
  return lock ? Lock(ZEPPrtDriverConfigurationPathKeys[1])
              : Unlock(ZEPPrtDriverConfigurationPathKeys[1]);
}

long ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo(ZEPSettingInfo* info) {
  return ZEPPrtSettingAccess(*this).DescribeSetting(
      ZEPPrtDriverConfigurationPathKeys, info,
      static_cast<ZEPSettingInfo::InfoFunction>(
          &ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo),
      static_cast<ZEPSettingInfo::LockFunction>(
          &ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock));
}
