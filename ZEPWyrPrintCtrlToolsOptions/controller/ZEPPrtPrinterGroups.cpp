// The printer groups setting: group names and, per group, the string naming
// its printers, kept as a count and two parallel string arrays. The texts are
// opaque here: stored and returned unchanged.
#include <new>

#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPResultCodes.h"
#include "ZEPStringArray.h"

namespace {

// References into the key table, so they need no initialisation of their own.
char* const& kCountKey = ZEPPrtPrinterGroupsKeys[1];
char* const& kNamesKey = ZEPPrtPrinterGroupsKeys[2];
char* const& kPrintersKey = ZEPPrtPrinterGroupsKeys[3];

ZEPUnicodeString* CopyOfEntry(const ZEPListValZEPUnicodeString& list, int index) {
  return new (std::nothrow) ZEPUnicodeString(list[index]);
}

}  // namespace

long ZEPPrtPrintersSettingCtrl::GetPrinterGroups(ZEPListValZEPUnicodeString& names,
                                                 ZEPListValZEPUnicodeString& printers) {
  names.RemoveAll(1);
  printers.RemoveAll(1);
  // Never hand out part of the setting.
  auto fail = [&]() -> long {
    names.RemoveAll(1);
    printers.RemoveAll(1);
    return E_FAIL;
  };

  if (!IsVersionReadable()) return fail();

  int count = 0;
  if (ReadAttr(kCountKey, &count, 1) != 1) return fail();

  if (count <= 0) {
    // An empty setting must still hold its placeholders; both are read.
    bool namesRead = false;
    {
      ZEPStringArray placeholder;
      namesRead = ReadStringArray(kNamesKey, 1, placeholder);
    }
    bool printersRead = false;
    {
      ZEPStringArray placeholder;
      printersRead = ReadStringArray(kPrintersKey, 1, placeholder);
    }
    if (!namesRead || !printersRead) return fail();
    return 0;
  }

  // The printers are read even when the names failed.
  bool namesRead = false;
  {
    ZEPStringArray stored;
    if (ReadStringArray(kNamesKey, count, stored)) {
      names.RemoveAll(1);
      for (long i = 0; i < count; ++i)
        if (stored.Entry(i)) names.Append(*stored.Entry(i));
      namesRead = true;
    }
  }
  bool printersRead = false;
  {
    ZEPStringArray stored;
    if (ReadStringArray(kPrintersKey, count, stored)) {
      printers.RemoveAll(1);
      for (long i = 0; i < count; ++i)
        if (stored.Entry(i)) printers.Append(*stored.Entry(i));
      printersRead = true;
    }
  }
  if (!namesRead || !printersRead) return fail();
  return 0;
}

long ZEPPrtPrintersSettingCtrl::SetPrinterGroups(const ZEPListValZEPUnicodeString& names,
                                                 ZEPListValZEPUnicodeString& printers) {
  MarkVersion();
  if (names.Size() != printers.Size()) return E_FAIL;
  // An empty setting keeps "" under both array keys.
  return WriteListSetting(ZEPPrtPrinterGroupsKeys, names.Size(), names, printers, &CopyOfEntry,
                          "", "");
}

long ZEPPrtPrintersSettingCtrl::GetPrinterGroupsInfo(ZEPSettingInfo* info) {
  return DescribeSetting(
      ZEPPrtPrinterGroupsKeys, info,
      static_cast<ZEPSettingInfo::InfoFunction>(&ZEPPrtPrintersSettingCtrl::GetPrinterGroupsInfo),
      static_cast<ZEPSettingInfo::LockFunction>(&ZEPPrtPrintersSettingCtrl::SetPrinterGroupsLock));
}

long ZEPPrtPrintersSettingCtrl::SetPrinterGroupsLock(unsigned char lock) {
  return LockKeys(ZEPPrtPrinterGroupsKeys + 1, lock);
}
