// ZEPOLPrintersSettingAtt: the automation flavour of the printer settings.
//
// Automation clients (scripts, macros) read and change the printer settings
// through it with automation strings and safe arrays instead of the
// framework's strings and lists. Every operation returns a result code;
// strings and arrays handed out belong to the caller (ZEPFreeString,
// FreeVariantSafeArray); an operation that fails hands out nothing (its out
// arguments are left null or 0). Lock flags and the `locked` out value are
// one-byte booleans.
//
// An information triple describes where a setting's value comes from:
// `origin` is "default", "administration level N" or "user"; `lockLevel` is
// "" when the setting is not locked, else the level that locked it in the
// same words; `locked` is 1 when it is locked.
//
// Protection states are numbered: 1 for "Protect", 0 for "Free".
//
// Dispatch positions are given before each operation; 0 to 2 are IUnknown's,
// 3 to 6 IDispatch's.
#ifndef ZEPOLPrintersSettingAtt_h
#define ZEPOLPrintersSettingAtt_h

#include <cstdint>

#include "IUnknown.h"
#include "ZEPAutomationInterfacesExport.h"
#include "ZEPAutomationTypes.h"

extern "C" ZEP_AUTOMATION_INTERFACES_API IID IID_ZEPOLPrintersSettingAtt;

class ZEPOLPrintersSettingAtt : public IDispatch {
 public:
  // Repository (7 to 16).
  /* 7 */ virtual HRESULT Commit(std::int32_t save) = 0;
  /* 8 */ virtual HRESULT Rollback() = 0;
  // Null or empty: every key. Entries may be setting names or keys.
  /* 9 */ virtual HRESULT ResetToAdminValues(SAFEARRAY* names) = 0;
  // Null or empty: the repository's own file.
  /* 10 */ virtual HRESULT SaveRepository(BSTR repositoryName) = 0;
  /* 11 */ virtual HRESULT get_RepositoryName(BSTR* name) = 0;
  // The names of the four printer settings, in their order.
  /* 12 */ virtual HRESULT get_SettingNames(SAFEARRAY** names) = 0;
  // The repository keys of one setting, in their order.
  /* 13 */ virtual HRESULT GetSettingKeys(BSTR settingName, SAFEARRAY** keys) = 0;
  // Drops the user's own values of one setting's keys.
  /* 14 */ virtual HRESULT ResetSetting(BSTR settingName) = 0;
  /* 15 */ virtual HRESULT SetSettingLock(BSTR settingName, ZEPBoolean lock) = 0;
  /* 16 */ virtual HRESULT GetSettingInfo(BSTR settingName, BSTR* origin, BSTR* lockLevel,
                                          ZEPBoolean* locked) = 0;

  // Items by position, from 1 (17 to 24).
  /* 17 */ virtual HRESULT get_PrinterDirectoryCount(std::int32_t* count) = 0;
  /* 18 */ virtual HRESULT GetPrinterDirectoryAt(std::int32_t index, BSTR* directory) = 0;
  /* 19 */ virtual HRESULT GetPrinterDirectoryStateAt(std::int32_t index, std::int32_t* state) = 0;
  // 0 when the directory is not in the list.
  /* 20 */ virtual HRESULT FindPrinterDirectory(BSTR directory, std::int32_t* index) = 0;
  /* 21 */ virtual HRESULT get_PrinterGroupCount(std::int32_t* count) = 0;
  /* 22 */ virtual HRESULT GetPrinterGroupNameAt(std::int32_t index, BSTR* name) = 0;
  /* 23 */ virtual HRESULT GetPrinterGroupPrintersAt(std::int32_t index, BSTR* printers) = 0;
  // 0 when no group has the name.
  /* 24 */ virtual HRESULT FindPrinterGroup(BSTR name, std::int32_t* index) = 0;

  // Protection state vocabulary (25, 26).
  /* 25 */ virtual HRESULT GetProtectionStateName(std::int32_t state, BSTR* name) = 0;
  /* 26 */ virtual HRESULT GetProtectionStateValue(BSTR name, std::int32_t* state) = 0;

  // Printer directories (27 to 34).
  /* 27 */ virtual HRESULT get_PrinterDirectories(SAFEARRAY** directories) = 0;
  // The protection state of a directory of the list.
  /* 28 */ virtual HRESULT GetPrinterDirectoryState(BSTR& directory, std::int32_t* state) = 0;
  /* 29 */ virtual HRESULT get_PrinterDirectoryStates(SAFEARRAY** states) = 0;
  /* 30 */ virtual HRESULT SetPrinterDirectories(SAFEARRAY* directories, SAFEARRAY* states) = 0;
  // Appends a directory, or changes its state when it is in the list already.
  /* 31 */ virtual HRESULT AddPrinterDirectory(BSTR directory, std::int32_t state) = 0;
  /* 32 */ virtual HRESULT RemovePrinterDirectory(BSTR directory) = 0;
  /* 33 */ virtual HRESULT SetPrinterDirectoriesLock(ZEPBoolean lock) = 0;
  /* 34 */ virtual HRESULT GetPrinterDirectoriesInfo(BSTR* origin, BSTR* lockLevel,
                                                     ZEPBoolean* locked) = 0;

  // New printer directory (35 to 38).
  /* 35 */ virtual HRESULT get_NewPrinterDirectory(BSTR* directory) = 0;
  /* 36 */ virtual HRESULT put_NewPrinterDirectory(BSTR directory) = 0;
  /* 37 */ virtual HRESULT SetNewPrinterDirectoryLock(ZEPBoolean lock) = 0;
  /* 38 */ virtual HRESULT GetNewPrinterDirectoryInfo(BSTR* origin, BSTR* lockLevel,
                                                      ZEPBoolean* locked) = 0;

  // Driver configuration path (39 to 42).
  /* 39 */ virtual HRESULT get_DriverConfigurationPath(BSTR* path) = 0;
  /* 40 */ virtual HRESULT put_DriverConfigurationPath(BSTR path) = 0;
  /* 41 */ virtual HRESULT SetDriverConfigurationPathLock(ZEPBoolean lock) = 0;
  /* 42 */ virtual HRESULT GetDriverConfigurationPathInfo(BSTR* origin, BSTR* lockLevel,
                                                          ZEPBoolean* locked) = 0;

  // Printer groups (43 to 50).
  /* 43 */ virtual HRESULT get_PrinterGroups(SAFEARRAY** names) = 0;
  // The number of printers a group's string names: its items separated by
  // commas, semicolons or blanks, empty items not counted.
  /* 44 */ virtual HRESULT GetPrinterGroupPrinterCount(BSTR& groupName, std::int32_t* count) = 0;
  /* 45 */ virtual HRESULT get_PrinterGroupPrinters(SAFEARRAY** printersByGroup) = 0;
  /* 46 */ virtual HRESULT SetPrinterGroups(SAFEARRAY* names, SAFEARRAY* printersByGroup) = 0;
  // Adds a group, or replaces the printers of the group of that name.
  /* 47 */ virtual HRESULT SetPrinterGroup(BSTR name, BSTR printers) = 0;
  /* 48 */ virtual HRESULT RemovePrinterGroup(BSTR name) = 0;
  /* 49 */ virtual HRESULT SetPrinterGroupsLock(ZEPBoolean lock) = 0;
  /* 50 */ virtual HRESULT GetPrinterGroupsInfo(BSTR* origin, BSTR* lockLevel,
                                                ZEPBoolean* locked) = 0;
};

#endif
