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

// Its key-table entry: the name, then its keys.
constexpr char** kKeys = ZEPPrtSettingKeys(ZEPPrtSettingId::PrinterGroups);
// What an empty list stores under each array key ("" under both).
constexpr const ZEPPrtListKind& kList =
    std::get<ZEPPrtListKind>(ZEPPrtSetting(ZEPPrtSettingId::PrinterGroups).kind);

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
    return ZEPPrtSettingAccess(*this).ReadListSetting(kKeys, names, printers, nullptr) ==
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
    return access.WriteListSetting(kKeys, names.Size(), names, printers, &CopyOfEntry,
                                   kList.first.placeholder, kList.second.placeholder);
  });
}

long ZEPPrtPrintersSettingCtrl::GetPrinterGroupsInfo(ZEPSettingInfo* info) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).DescribeSetting(
        kKeys, info,
        static_cast<ZEPSettingInfo::InfoFunction>(&ZEPPrtPrintersSettingCtrl::GetPrinterGroupsInfo),
        static_cast<ZEPSettingInfo::LockFunction>(
            &ZEPPrtPrintersSettingCtrl::SetPrinterGroupsLock));
  });
}

long ZEPPrtPrintersSettingCtrl::SetPrinterGroupsLock(unsigned char lock) {
  return ZEPPrtFailOnException([&] {
    const ZEPPrtSettingsLock settingsLock;
    return ZEPPrtSettingAccess(*this).LockKeys(kKeys + 1, lock);
  });
}
