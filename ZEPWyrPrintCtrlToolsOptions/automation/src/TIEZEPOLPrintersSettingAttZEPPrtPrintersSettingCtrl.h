// TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl: the adaptor that
// answers the automation interface ZEPOLPrintersSettingAtt on the printer
// settings controller.
//
// Built like the component's adaptors: bound to the controller by
// Tie_Construct, counted by Tie_AddRef / Tie_Release (deleting itself when
// told to), queried through Tie_Query, unbound by Tie_Destruct. Every
// interface operation runs inside the framework's call context
// (Tie_StackCtx) and is carried out by ZEPPrtPrintersSettingAutomationOperations
// on the controller; an exception from that work never leaves the adaptor
// (E_OUTOFMEMORY for exhausted memory, E_FAIL otherwise). An adaptor with no
// controller to work on answers E_FAIL.
#ifndef TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl_h
#define TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl_h

#include <cstdint>

#include "ZEPAutomationTypes.h"
#include "ZEPBaseUnknown.h"
#include "ZEPMetaClass.h"
#include "ZEPOLPrintersSettingAtt.h"

class ZEPPrtPrintersSettingAutomationOperations;

class TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl final : public ZEPOLPrintersSettingAtt {
 public:
  // The adaptor's record: IID_ZEPOLPrintersSettingAtt, implemented by the
  // controller class. Built on first need and kept; null only when memory is
  // exhausted at that moment (a later call tries again).
  static ZEPMetaClass* MetaObject();

  // Made by the creation function only; the count starts at 1, the
  // reference the creation function hands out.
  TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                     ZEPBaseUnknown* secondObject);
  TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl(
      const TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl&) = delete;
  TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl& operator=(
      const TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl&) = delete;
  virtual ~TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl();

  HRESULT QueryInterface(const IID& iid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(unsigned int* pctinfo) override;
  HRESULT GetTypeInfo(unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo) override;
  HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, LCID lcid,
                        DISPID* dispids) override;
  HRESULT Invoke(DISPID dispid, const IID& riid, LCID lcid, unsigned short flags,
                 DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                 unsigned int* argerr) override;

  /* 7 */ HRESULT Commit(std::int32_t save) override;
  /* 8 */ HRESULT Rollback() override;
  /* 9 */ HRESULT ResetToAdminValues(SAFEARRAY* names) override;
  /* 10 */ HRESULT SaveRepository(BSTR repositoryName) override;
  /* 11 */ HRESULT get_RepositoryName(BSTR* name) override;
  /* 12 */ HRESULT get_SettingNames(SAFEARRAY** names) override;
  /* 13 */ HRESULT GetSettingKeys(BSTR settingName, SAFEARRAY** keys) override;
  /* 14 */ HRESULT ResetSetting(BSTR settingName) override;
  /* 15 */ HRESULT SetSettingLock(BSTR settingName, ZEPBoolean lock) override;
  /* 16 */ HRESULT GetSettingInfo(BSTR settingName, BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) override;
  /* 17 */ HRESULT get_PrinterDirectoryCount(std::int32_t* count) override;
  /* 18 */ HRESULT GetPrinterDirectoryAt(std::int32_t index, BSTR* directory) override;
  /* 19 */ HRESULT GetPrinterDirectoryStateAt(std::int32_t index, std::int32_t* state) override;
  /* 20 */ HRESULT FindPrinterDirectory(BSTR directory, std::int32_t* index) override;
  /* 21 */ HRESULT get_PrinterGroupCount(std::int32_t* count) override;
  /* 22 */ HRESULT GetPrinterGroupNameAt(std::int32_t index, BSTR* name) override;
  /* 23 */ HRESULT GetPrinterGroupPrintersAt(std::int32_t index, BSTR* printers) override;
  /* 24 */ HRESULT FindPrinterGroup(BSTR name, std::int32_t* index) override;
  /* 25 */ HRESULT GetProtectionStateName(std::int32_t state, BSTR* name) override;
  /* 26 */ HRESULT GetProtectionStateValue(BSTR name, std::int32_t* state) override;
  /* 27 */ HRESULT get_PrinterDirectories(SAFEARRAY** directories) override;
  /* 28 */ HRESULT GetPrinterDirectoryState(BSTR& directory, std::int32_t* state) override;
  /* 29 */ HRESULT get_PrinterDirectoryStates(SAFEARRAY** states) override;
  /* 30 */ HRESULT SetPrinterDirectories(SAFEARRAY* directories, SAFEARRAY* states) override;
  /* 31 */ HRESULT AddPrinterDirectory(BSTR directory, std::int32_t state) override;
  /* 32 */ HRESULT RemovePrinterDirectory(BSTR directory) override;
  /* 33 */ HRESULT SetPrinterDirectoriesLock(ZEPBoolean lock) override;
  /* 34 */ HRESULT GetPrinterDirectoriesInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) override;
  /* 35 */ HRESULT get_NewPrinterDirectory(BSTR* directory) override;
  /* 36 */ HRESULT put_NewPrinterDirectory(BSTR directory) override;
  /* 37 */ HRESULT SetNewPrinterDirectoryLock(ZEPBoolean lock) override;
  /* 38 */ HRESULT GetNewPrinterDirectoryInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) override;
  /* 39 */ HRESULT get_DriverConfigurationPath(BSTR* path) override;
  /* 40 */ HRESULT put_DriverConfigurationPath(BSTR path) override;
  /* 41 */ HRESULT SetDriverConfigurationPathLock(ZEPBoolean lock) override;
  /* 42 */ HRESULT GetDriverConfigurationPathInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) override;
  /* 43 */ HRESULT get_PrinterGroups(SAFEARRAY** names) override;
  /* 44 */ HRESULT GetPrinterGroupPrinterCount(BSTR& groupName, std::int32_t* count) override;
  /* 45 */ HRESULT get_PrinterGroupPrinters(SAFEARRAY** printersByGroup) override;
  /* 46 */ HRESULT SetPrinterGroups(SAFEARRAY* names, SAFEARRAY* printersByGroup) override;
  /* 47 */ HRESULT SetPrinterGroup(BSTR name, BSTR printers) override;
  /* 48 */ HRESULT RemovePrinterGroup(BSTR name) override;
  /* 49 */ HRESULT SetPrinterGroupsLock(ZEPBoolean lock) override;
  /* 50 */ HRESULT GetPrinterGroupsInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) override;
 private:
  // Runs one operation on the controller inside the call context.
  template <typename Operation>
  HRESULT Forward(Operation operation);

  ZEPBaseUnknown* _implementation;
  std::int32_t _referenceCount;
  ZEPBaseUnknown* _secondObject;
};

#endif
