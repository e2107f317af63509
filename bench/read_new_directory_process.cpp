// A whole process reading one setting as a client of the component does:
// the component is linked, GetTheController answers its interface (making
// and initialising the controller, which reads every setting), one
// GetNewPrinterDirectory, exit. The settings directory comes from
// ZEPUserSettingPath. Exits 1 when the value cannot be read.
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPPrtPrintersSettingCtrl.h"

int main() {
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(
          IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings)) != 0)
    return 1;
  ZEPUnicodeString directory;
  const long result = settings->GetNewPrinterDirectory(directory);
  settings->Release();
  return result == 0 && directory.GetLengthInByte() > 0 ? 0 : 1;
}
