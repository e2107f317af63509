// ZEPSettingRepository: what a ZEPSysSettingController works on.
//
// Each operation has the meaning and the counting rules told in
// ZEPSysSettingController.h; `caller` is the controller making the call.
// Every repository keeps the limits of ZEPSettingLimits.h.
// The process keeps one repository per name (ZEPAcquireSettingRepository);
// every implementation is safe to call from several threads.
#ifndef ZEPSettingRepository_h
#define ZEPSettingRepository_h

#include <cstddef>
#include <memory>

#include "ZEPSettingInfo.h"
#include "ZEPSettingLimits.h"
#include "ZEPUnicodeString.h"
#include "ZEPVN4COREExport.h"

class ZEPSettingSavepoint;
class ZEPSysSettingController;

class ZEP_VN4CORE_API ZEPSettingRepository {
 public:
  virtual ~ZEPSettingRepository();

  virtual long ReadIntegers(const ZEPSysSettingController* caller, const char* key, int* values,
                            long count) = 0;
  virtual long ReadStrings(const ZEPSysSettingController* caller, const char* key,
                           ZEPUnicodeString** values, long count) = 0;
  virtual long ReadString(const ZEPSysSettingController* caller, const char* key,
                          ZEPUnicodeString* value) = 0;
  virtual long WriteIntegers(const ZEPSysSettingController* caller, const char* key,
                             const int* values, long count) = 0;
  virtual long WriteStrings(const ZEPSysSettingController* caller, const char* key,
                            ZEPUnicodeString* const* values, long count) = 0;
  virtual long WriteString(const ZEPSysSettingController* caller, const char* key,
                           const ZEPUnicodeString* value) = 0;
  virtual long Lock(const ZEPSysSettingController* caller, const char* key) = 0;
  virtual long Unlock(const ZEPSysSettingController* caller, const char* key) = 0;
  virtual long GetInfo(const ZEPSysSettingController* caller, const char* key, ZEPSettingInfo* info,
                       int flags) = 0;
  virtual HRESULT Commit(const ZEPSysSettingController* caller, int save) = 0;
  virtual HRESULT Rollback(const ZEPSysSettingController* caller) = 0;
  virtual HRESULT ResetToAdminValues(const ZEPSysSettingController* caller, char** names,
                                     int count) = 0;
  virtual HRESULT SaveRepository(const ZEPSysSettingController* caller,
                                 const char* repositoryName) = 0;
  virtual HRESULT SetSavepoint(const ZEPSysSettingController* caller, char** keys, int count,
                               ZEPSettingSavepoint* savepoint) = 0;
  virtual HRESULT RestoreSavepoint(const ZEPSysSettingController* caller,
                                   ZEPSettingSavepoint* savepoint) = 0;
  virtual unsigned long long ChangeCount(const ZEPSysSettingController* caller) const = 0;
};

// The repository of that name, made on first use and shared by every
// controller over that name. Never null.
ZEP_VN4CORE_API std::shared_ptr<ZEPSettingRepository> ZEPAcquireSettingRepository(
    const char* repositoryName);

#endif
