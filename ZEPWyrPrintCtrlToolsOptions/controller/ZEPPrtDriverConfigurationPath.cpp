// The driver configuration path setting: one string, default
// "${ZEPUserSettingPath}/Printers/Drivers.cfg" when ZEPUserSettingPath is set.
#include <new>

#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPResultCodes.h"

namespace {

// References into the key table, so they need no initialisation of their own.
char* const& kSettingName = ZEPPrtDriverConfigurationPathKeys[0];
char* const& kKey = ZEPPrtDriverConfigurationPathKeys[1];

}  // namespace

long ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPath(ZEPUnicodeString& path) {
  // The out string is not emptied: a failed read keeps what it held.
  if (!IsVersionReadable()) return E_FAIL;
  long result = E_FAIL;
  ZEPUnicodeString* stored = new (std::nothrow) ZEPUnicodeString("");
  if (stored) {
    if (ReadAttr(kKey, stored) == 1) {
      path = *stored;
      result = 0;
    }
    delete stored;
  }
  // The default fills an empty string also when the read failed.
  if (path.GetLengthInChar() <= 0) GetDefaultDriverCfgPath(path);
  return result;
}

long ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPath(const ZEPUnicodeString& path) {
  MarkVersion();
  ZEPUnicodeString* copy = new (std::nothrow) ZEPUnicodeString(path);
  if (!copy) return E_FAIL;
  const long written = WriteAttr(kKey, copy);
  delete copy;
  return written == 1 ? 0 : E_FAIL;
}

long ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock(unsigned char lock) {
  // The repository's own code, unchanged.
  return lock ? Lock(kKey) : Unlock(kKey);
}

long ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo(ZEPSettingInfo* info) {
  const long result = GetInfo(kKey, info, 0);
  if (result < 0 || !info) return result;
  info->SetFunc(static_cast<ZEPSettingInfo::InfoFunction>(
                    &ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo),
                static_cast<ZEPSettingInfo::LockFunction>(
                    &ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock),
                _TheCtrl, kSettingName);
  return result;
}
