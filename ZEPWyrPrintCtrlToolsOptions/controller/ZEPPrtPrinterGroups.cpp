// The printer groups setting: group names and, per group, the string naming
// its printers, kept as a count and two parallel string arrays. The texts are
// opaque here: stored and returned unchanged.
#include <new>

#include "ZEPPrtFailOnException.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtSettingAccess.h"
#include "ZEPPrtSettingsLock.h"
#include "ZEPResultCodes.h"
#include "ZEPStringArray.h"

namespace {

ZEPUnicodeString* CopyOfEntry(const ZEPListValZEPUnicodeString& list, int index) {
  return new (std::nothrow) ZEPUnicodeString(list[index]);
}

}  // namespace

long ZEPPrtPrintersSettingCtrl::GetPrinterGroups(ZEPListValZEPUnicodeString& names,
                                                 ZEPListValZEPUnicodeString& printers) {
  return ZEPPrtFailOnException(names, printers, [&] {
    const ZEPPrtSettingsLock lock;
    // An empty setting reads as two empty lists; the texts are returned as
    // stored.
    return ZEPPrtSettingAccess(*this).ReadListSetting(ZEPPrtPrinterGroupsKeys, names, printers,
                                                      nullptr) ==
                   ZEPPrtSettingAccess::ListRead::Failed
               ? E_FAIL
               : 0;
  });
}

long ZEPPrtPrintersSettingCtrl::SetPrinterGroups(const ZEPListValZEPUnicodeString& names,
                                                 ZEPListValZEPUnicodeString& printers) {
  return ZEPPrtFailOnException([&]() -> long {
    const ZEPPrtSettingsLock lock;
    ZEPPrtSettingAccess access(*this);
    access.MarkVersion();
    if (names.Size() != printers.Size()) return E_FAIL;
    // An empty setting keeps "" under both array keys.
    return access.WriteListSetting(ZEPPrtPrinterGroupsKeys, names.Size(), names, printers,
                                   &CopyOfEntry, "", "");
  });
}

long ZEPPrtPrintersSettingCtrl::GetPrinterGroupsInfo(ZEPSettingInfo* info) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).DescribeSetting(
        ZEPPrtPrinterGroupsKeys, info,
        static_cast<ZEPSettingInfo::InfoFunction>(&ZEPPrtPrintersSettingCtrl::GetPrinterGroupsInfo),
        static_cast<ZEPSettingInfo::LockFunction>(
            &ZEPPrtPrintersSettingCtrl::SetPrinterGroupsLock));
  });
}

long ZEPPrtPrintersSettingCtrl::SetPrinterGroupsLock(unsigned char lock) {
  return ZEPPrtFailOnException([&] {
    const ZEPPrtSettingsLock settingsLock;
    return ZEPPrtSettingAccess(*this).LockKeys(ZEPPrtPrinterGroupsKeys + 1, lock);
  });
}
