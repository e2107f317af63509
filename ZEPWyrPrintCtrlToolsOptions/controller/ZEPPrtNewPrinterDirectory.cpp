// The new printer directory setting: one string, default
// "${ZEPUserSettingPath}".
#include <new>

#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPResultCodes.h"

namespace {

// References into the key table, so they need no initialisation of their own.
char* const& kSettingName = ZEPPrtNewPrinterDirectoryKeys[0];
char* const& kKey = ZEPPrtNewPrinterDirectoryKeys[1];

}  // namespace

long ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectory(ZEPUnicodeString& directory) {
  // The out string is not emptied: a failed read keeps what it held.
  if (!IsVersionReadable()) return E_FAIL;
  long result = E_FAIL;
  ZEPUnicodeString* stored = new (std::nothrow) ZEPUnicodeString("");
  if (stored) {
    if (ReadAttr(kKey, stored) == 1) {
      directory = *stored;
      result = 0;
    }
    delete stored;
  }
  // The default fills an empty string also when the read failed.
  if (directory.GetLengthInChar() <= 0) GetDefaultUserSettingPath(directory);
  return result;
}

long ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectory(const ZEPUnicodeString& directory) {
  MarkVersion();
  ZEPUnicodeString* copy = new (std::nothrow) ZEPUnicodeString(directory);
  if (!copy) return E_FAIL;
  const long written = WriteAttr(kKey, copy);
  delete copy;
  return written == 1 ? 0 : E_FAIL;
}

long ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectoryLock(unsigned char lock) {
  // The repository's own code, unchanged.
  return lock ? Lock(kKey) : Unlock(kKey);
}

long ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectoryInfo(ZEPSettingInfo* info) {
  const long result = GetInfo(kKey, info, 0);
  if (result < 0 || !info) return result;
  info->SetFunc(static_cast<ZEPSettingInfo::InfoFunction>(
                    &ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectoryInfo),
                static_cast<ZEPSettingInfo::LockFunction>(
                    &ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectoryLock),
                _TheCtrl, kSettingName);
  return result;
}
