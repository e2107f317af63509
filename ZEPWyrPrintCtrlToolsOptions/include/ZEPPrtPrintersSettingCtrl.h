// ZEPPrtPrintersSettingCtrl: the printer settings controller.
//
// Keeps the four printer settings in the settings repository "Printers":
// the printer directories with their protection states, the new printer
// directory, the driver configuration path and the printer groups. The
// process holds one instance, made by GetTheController on first use and kept
// until the process ends. Clients reach the settings through the interfaces
// that GetTheController answers (ZEPIPrtPrintersSettingAtt,
// ZEPISysSettingController).
//
// Every read of a setting first checks the "Version" key (a stored value
// below 1 makes the read fail); every write first stores "Version" = 1.
// Defaults are references to environment variables ("${ZEPUserSettingPath}")
// and are never expanded here.
//
// No operation throws. Memory running out in a framework call (strings,
// lists, the repository) fails a setting operation with 0x80004005, like its
// other failures: a list getter then hands out two empty lists, and a list
// setter leaves the stored list as it was. GetTheController answers
// 0x8007000E then.
//
// Threads: the first creation is safe when several threads ask at once. Each
// list setting's getter, setter and lock, and Commit, Rollback,
// ResetToAdminValues and SaveRepository, hold one lock of the controller's
// for all their repository calls, so every thread reads, and every save
// stores, a list whole: never the count of one write with the entries of
// another.
#ifndef ZEPPrtPrintersSettingCtrl_h
#define ZEPPrtPrintersSettingCtrl_h

#include "ZEPGUID.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPMetaClass.h"
#include "ZEPSettingInfo.h"
#include "ZEPSysSettingController.h"
#include "ZEPUnicodeString.h"
#include "ZEPWyrPrintCtrlToolsOptionsExport.h"

class ZEP_PRT_OPTIONS_API ZEPPrtPrintersSettingCtrl : public ZEPSysSettingController {
 public:
  ~ZEPPrtPrintersSettingCtrl() override;

  ZEPMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* className) const override;

  // Answers, through `out`, the interface `iid` on the single controller,
  // making and initialising it on first use. 0x80004005 for a null `out`
  // (nothing is made); 0x8007000E when the instance cannot be allocated (the
  // next call tries again); 0x80004005 when the first initialisation fails
  // (the instance stays; later calls answer on it without initialising
  // again); otherwise what QueryInterface answers. On success *out holds one
  // reference.
  static long GetTheController(const GUID& iid, ZEPBaseUnknown** out);

  // The base class's operations, each holding the controller's settings
  // lock, so that none runs between the calls of a list read or write.
  ZEP_PRT_OPTIONS_LOCAL HRESULT Commit(int save) override;
  ZEP_PRT_OPTIONS_LOCAL HRESULT Rollback() override;
  ZEP_PRT_OPTIONS_LOCAL HRESULT ResetToAdminValues(char** names, int count) override;
  ZEP_PRT_OPTIONS_LOCAL HRESULT SaveRepository(const char* repositoryName) override;

  // Null: the controller is made only by GetTheController.
  static ZEPBaseUnknown* CreateItself();
  static ZEPMetaClass* MetaObject();
  static const CLSID& ClassId();
  static const char* ClassName();

 protected:
  // Reads every setting once through ZEPIPrtPrintersSettingAtt; answers 0,
  // or the code of the last getter that failed, or 0x80004005 when the
  // interface cannot be had.
  virtual long Initialize();

 public:
  // Walks every setting through the automation interface ZEPOLPrintersSettingAtt.
  // The arguments are not used.
  virtual long Dump(char** arguments, unsigned int count);

  virtual long GetPrinterDirectories(ZEPListValZEPUnicodeString& directories,
                                     ZEPListValZEPUnicodeString& states);
  virtual long SetPrinterDirectories(const ZEPListValZEPUnicodeString& directories,
                                     const ZEPListValZEPUnicodeString& states);
  virtual long SetPrinterDirectoriesLock(unsigned char lock);
  virtual long GetPrinterDirectoriesInfo(ZEPSettingInfo* info);

  virtual long GetNewPrinterDirectory(ZEPUnicodeString& directory);
  virtual long SetNewPrinterDirectory(const ZEPUnicodeString& directory);
  virtual long SetNewPrinterDirectoryLock(unsigned char lock);
  virtual long GetNewPrinterDirectoryInfo(ZEPSettingInfo* info);

  virtual long GetDriverConfigurationPath(ZEPUnicodeString& path);
  virtual long SetDriverConfigurationPath(const ZEPUnicodeString& path);
  virtual long SetDriverConfigurationPathLock(unsigned char lock);
  virtual long GetDriverConfigurationPathInfo(ZEPSettingInfo* info);

  virtual long GetPrinterGroups(ZEPListValZEPUnicodeString& names,
                                ZEPListValZEPUnicodeString& printers);
  virtual long SetPrinterGroups(const ZEPListValZEPUnicodeString& names,
                                ZEPListValZEPUnicodeString& printers);
  // Information before lock in this class's own table; the interface has
  // them the other way round and maps them by name.
  virtual long GetPrinterGroupsInfo(ZEPSettingInfo* info);
  virtual long SetPrinterGroupsLock(unsigned char lock);

 private:
  explicit ZEPPrtPrintersSettingCtrl(const char* repositoryName);
  ZEPPrtPrintersSettingCtrl(const ZEPPrtPrintersSettingCtrl&) = delete;
  ZEPPrtPrintersSettingCtrl& operator=(const ZEPPrtPrintersSettingCtrl&) = delete;

  // Each assigns a reference to an environment variable. The printers path
  // and the driver configuration path leave the string as it was when their
  // variable (ZEPPrintersPath, ZEPUserSettingPath) is unset or empty.
  void GetDefaultReferenceSettingPath(ZEPUnicodeString& path);
  void GetDefaultUserSettingPath(ZEPUnicodeString& path);
  void GetDefaultPrintersPath(ZEPUnicodeString& path);
  void GetDefaultDriverCfgPath(ZEPUnicodeString& path);

  // What the settings share (the "Version" mark, reading and writing the
  // one-string and the list settings, locking and describing a setting) is
  // done by a helper of the component's own, over the repository calls
  // inherited here.
  friend class ZEPPrtSettingAccess;

  static ZEPPrtPrintersSettingCtrl* _TheCtrl;
  static ZEPMetaClass* meta_object;
};

#endif
