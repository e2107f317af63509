// The new printer directory setting: one string, default
// "${ZEPUserSettingPath}".
#include "ZEPPrtFailOnException.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtSettingAccess.h"

long ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectory(ZEPUnicodeString& directory) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).ReadStringSetting(
        ZEPPrtNewPrinterDirectoryKeys, directory,
        &ZEPPrtPrintersSettingCtrl::GetDefaultUserSettingPath);
  });
}

long ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectory(const ZEPUnicodeString& directory) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).WriteStringSetting(ZEPPrtNewPrinterDirectoryKeys, directory);
  });
}

long ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectoryLock(unsigned char lock) {
  // The repository's own code, unchanged.
  return ZEPPrtFailOnException([&] {
    return lock ? Lock(ZEPPrtNewPrinterDirectoryKeys[1]) : Unlock(ZEPPrtNewPrinterDirectoryKeys[1]);
  });
}

long ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectoryInfo(ZEPSettingInfo* info) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).DescribeSetting(
        ZEPPrtNewPrinterDirectoryKeys, info,
        static_cast<ZEPSettingInfo::InfoFunction>(
            &ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectoryInfo),
        static_cast<ZEPSettingInfo::LockFunction>(
            &ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectoryLock));
  });
}
