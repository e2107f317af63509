// The new printer directory setting: one string, default
// "${ZEPUserSettingPath}".
#include "ZEPPrtFailOnException.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtSettingAccess.h"

namespace {

// Its key-table entry: the name, then its keys.
constexpr char** kKeys = ZEPPrtSettingKeys(ZEPPrtSettingId::NewPrinterDirectory);

}  // namespace

// A failed read returns E_FAIL but still hands back the default if directory was empty on entry;
// text already there stays. A stored version below 1 returns earlier, without the default.
long ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectory(ZEPUnicodeString& directory) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).ReadStringSetting(
        kKeys, directory, &ZEPPrtPrintersSettingCtrl::GetDefaultUserSettingPath);
  });
}

// The version mark is written first and is not taken back when storing the directory then fails.
long ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectory(const ZEPUnicodeString& directory) {
  return ZEPPrtFailOnException(
      [&] { return ZEPPrtSettingAccess(*this).WriteStringSetting(kKeys, directory); });
}

// One key, kKeys[1], holds the whole setting, so this skips LockKeys, which would turn any
// non-zero code into E_FAIL.
long ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectoryLock(unsigned char lock) {
  // The repository's own code, unchanged.
  return ZEPPrtFailOnException([&] { return lock ? Lock(kKeys[1]) : Unlock(kKeys[1]); });
}

// With a null info, or a negative code from the repository, that code is returned and nothing is
// bound.
long ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectoryInfo(ZEPSettingInfo* info) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).DescribeSetting(
        kKeys, info,
        static_cast<ZEPSettingInfo::InfoFunction>(
            &ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectoryInfo),
        static_cast<ZEPSettingInfo::LockFunction>(
            &ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectoryLock));
  });
}
