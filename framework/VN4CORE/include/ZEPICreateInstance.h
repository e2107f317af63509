// ZEPICreateInstance: the framework's instance-creation interface.
#ifndef ZEPICreateInstance_h
#define ZEPICreateInstance_h

#include "ZEPBaseUnknown.h"
#include "ZEPVN4COREExport.h"

extern "C" ZEP_VN4CORE_API IID IID_ZEPICreateInstance;

class ZEP_VN4CORE_API ZEPICreateInstance : public ZEPBaseUnknown {
 public:
  // On success *ppv receives an interface on the instance, holding one
  // reference.
  virtual HRESULT CreateInstance(void** ppv) = 0;

  // Defined in libVN4CORE, so that the interface's dispatch table and type
  // records live there once instead of in every library deriving from it.
  ~ZEPICreateInstance() override;

  static ZEPMetaClass* MetaObject();
};

#endif
