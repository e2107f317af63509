// ZEPISysSettingController: the framework's setting-controller interface.
#ifndef ZEPISysSettingController_h
#define ZEPISysSettingController_h

#include "ZEPBaseUnknown.h"
#include "ZEPVN4COREExport.h"

extern "C" ZEP_VN4CORE_API IID IID_ZEPISysSettingController;

// The interface's own operations, in this order after the root class's.
// Their meaning is that of ZEPSysSettingController's operations.
class ZEP_VN4CORE_API ZEPISysSettingController : public ZEPBaseUnknown {
 public:
  virtual HRESULT Commit(int save) = 0;
  virtual HRESULT ResetToAdminValues(char** names, int count) = 0;
  virtual HRESULT Rollback() = 0;
  virtual HRESULT SaveRepository(const char* repositoryName) = 0;

  // Defined in libVN4CORE, so that the interface's dispatch table and type
  // records live there once instead of in every library deriving from it.
  ~ZEPISysSettingController() override;

  static ZEPMetaClass* MetaObject();
};

#endif
