// ZEPPrtPrintersSettingCtrlExt: the extension that answers ZEPICreateInstance
// for the controller class. Asked for an instance it hands out the single
// controller's ZEPISysSettingController interface, never a new object.
#ifndef ZEPPrtPrintersSettingCtrlExt_h
#define ZEPPrtPrintersSettingCtrlExt_h

#include "ZEPBaseUnknown.h"

class ZEPPrtPrintersSettingCtrlExt : public ZEPBaseUnknown {
 public:
  ZEPPrtPrintersSettingCtrlExt() = default;
  ~ZEPPrtPrintersSettingCtrlExt() override;

  ZEPMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* className) const override;

  // 0x80004005 for a null `ppv` (nothing is created) or when the controller
  // cannot be had (*ppv untouched); else 0 with *ppv holding one reference.
  HRESULT CreateInstance(void** ppv);

  static ZEPMetaClass* MetaObject();
  // The implementation creation function of the ZEPICreateInstance adaptor:
  // a new extension, or null when memory is exhausted.
  static ZEPBaseUnknown* CreateExtension();
};

#endif
