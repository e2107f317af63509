// The driver configuration path setting: one string, default
// "${ZEPUserSettingPath}/Printers/Drivers.cfg" when ZEPUserSettingPath is set.
#include "ZEPPrtFailOnException.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtSettingAccess.h"

namespace {

// Its key-table entry: the name, then its keys.
constexpr char** kKeys = ZEPPrtSettingKeys(ZEPPrtSettingId::DriverConfigurationPath);

}  // namespace

// Hands the access helper the member function that supplies the default path.
long ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPath(ZEPUnicodeString& path) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).ReadStringSetting(
        kKeys, path, &ZEPPrtPrintersSettingCtrl::GetDefaultDriverCfgPath);
  });
}

// The lambda captures `path` by reference, which is fine because it runs before this call returns.
long ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPath(const ZEPUnicodeString& path) {
  return ZEPPrtFailOnException(
      [&] { return ZEPPrtSettingAccess(*this).WriteStringSetting(kKeys, path); });
}

// Any nonzero `lock` locks. `kKeys[0]` is the setting's name and `kKeys[1]` its only key, so one
// call covers the whole setting.
long ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock(unsigned char lock) {
  // The repository's own code, unchanged.
  return ZEPPrtFailOnException([&] { return lock ? Lock(kKeys[1]) : Unlock(kKeys[1]); });
}

// Passes this method itself and the lock setter along as member pointers, cast to the types
// ZEPSettingInfo declares, so their signatures must stay convertible to those.
long ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo(ZEPSettingInfo* info) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).DescribeSetting(
        kKeys, info,
        static_cast<ZEPSettingInfo::InfoFunction>(
            &ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo),
        static_cast<ZEPSettingInfo::LockFunction>(
            &ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock));
  });
}
