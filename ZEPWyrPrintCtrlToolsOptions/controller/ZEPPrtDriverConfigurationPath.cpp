// The driver configuration path setting: one string, default
// "${ZEPUserSettingPath}/Printers/Drivers.cfg" when ZEPUserSettingPath is set.
#include "ZEPPrtFailOnException.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtSettingAccess.h"

long ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPath(ZEPUnicodeString& path) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).ReadStringSetting(
        ZEPPrtDriverConfigurationPathKeys, path,
        &ZEPPrtPrintersSettingCtrl::GetDefaultDriverCfgPath);
  });
}

long ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPath(const ZEPUnicodeString& path) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).WriteStringSetting(ZEPPrtDriverConfigurationPathKeys, path);
  });
}

long ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock(unsigned char lock) {
  // The repository's own code, unchanged.
  return ZEPPrtFailOnException([&] {
    return lock ? Lock(ZEPPrtDriverConfigurationPathKeys[1])
                : Unlock(ZEPPrtDriverConfigurationPathKeys[1]);
  });
}

long ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo(ZEPSettingInfo* info) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).DescribeSetting(
        ZEPPrtDriverConfigurationPathKeys, info,
        static_cast<ZEPSettingInfo::InfoFunction>(
            &ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo),
        static_cast<ZEPSettingInfo::LockFunction>(
            &ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock));
  });
}
