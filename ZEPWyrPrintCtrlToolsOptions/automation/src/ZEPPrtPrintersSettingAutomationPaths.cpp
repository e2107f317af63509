// The new printer directory and the driver configuration path.
#include "ZEPPrtPrintersSettingAutomationOperations.h"

// GetPath receives a pointer to the native getter and does the rest. Both paths' getters have the
// same type, so naming the other path's member here would still compile and read the wrong
// setting.
HRESULT ZEPPrtPrintersSettingAutomationOperations::get_NewPrinterDirectory(BSTR* directory) {
  return GetPath(&ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory, directory);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::put_NewPrinterDirectory(BSTR directory) {
  return SetPath(&ZEPIPrtPrintersSettingAtt::SetNewPrinterDirectory, directory);
}

// The native lock member takes an unsigned char while callers pass a ZEPBoolean, so the lock goes
// through SetLock rather than straight to the native interface.
HRESULT ZEPPrtPrintersSettingAutomationOperations::SetNewPrinterDirectoryLock(ZEPBoolean lock) {
  return SetLock(&ZEPIPrtPrintersSettingAtt::SetNewPrinterDirectoryLock, lock);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetNewPrinterDirectoryInfo(BSTR* origin,
                                                                              BSTR* lockLevel,
                                                                              ZEPBoolean* locked) {
  // DescribeSetting fills all three out values from the one record this native member supplies, so
  // origin, lock level and locked flag describe the same reading.
  return DescribeSetting(&ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectoryInfo, origin, lockLevel,
                         locked);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_DriverConfigurationPath(BSTR* path) {
  return GetPath(&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath, path);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::put_DriverConfigurationPath(BSTR path) {
  return SetPath(&ZEPIPrtPrintersSettingAtt::SetDriverConfigurationPath, path);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetDriverConfigurationPathLock(ZEPBoolean lock) {
  return SetLock(&ZEPIPrtPrintersSettingAtt::SetDriverConfigurationPathLock, lock);
}

// Differs from GetNewPrinterDirectoryInfo only in the native member it names; the order origin,
// lock level, locked must stay the same in both.
HRESULT ZEPPrtPrintersSettingAutomationOperations::GetDriverConfigurationPathInfo(
    BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) {
  return DescribeSetting(&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPathInfo, origin,
                         lockLevel, locked);
}
