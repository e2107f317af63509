// The operations of ZEPOLPrintersSettingAtt, in the interface's dispatch
// order (positions 7 to 50): each row names an operation, its parameters and
// the arguments that pass them on. The adaptor forwards every row and
// ZEPPrtPrintersSettingAutomationOperations declares each row's work, both
// from this one list; what each operation does is told in
// ZEPOLPrintersSettingAtt.h and ZEPPrtPrintersSettingAutomation.h.
#ifndef ZEPPrtPrintersSettingAutomationOperationList_h
#define ZEPPrtPrintersSettingAutomationOperationList_h

#include <cstdint>

#include "ZEPAutomationTypes.h"

// clang-format off
#define ZEP_PRT_AUTOMATION_OPERATIONS(X)                                                           \
  /* Repository. */                                                                                \
  X(Commit, (std::int32_t save), (save))                                                           \
  X(Rollback, (), ())                                                                              \
  X(ResetToAdminValues, (SAFEARRAY* names), (names))                                               \
  X(SaveRepository, (BSTR repositoryName), (repositoryName))                                       \
  X(get_RepositoryName, (BSTR* name), (name))                                                      \
  X(get_SettingNames, (SAFEARRAY** names), (names))                                                \
  X(GetSettingKeys, (BSTR settingName, SAFEARRAY** keys), (settingName, keys))                     \
  X(ResetSetting, (BSTR settingName), (settingName))                                               \
  X(SetSettingLock, (BSTR settingName, ZEPBoolean lock), (settingName, lock))                      \
  X(GetSettingInfo, (BSTR settingName, BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked),         \
    (settingName, origin, lockLevel, locked))                                                      \
  /* Items by position. */                                                                         \
  X(get_PrinterDirectoryCount, (std::int32_t* count), (count))                                     \
  X(GetPrinterDirectoryAt, (std::int32_t index, BSTR* directory), (index, directory))              \
  X(GetPrinterDirectoryStateAt, (std::int32_t index, std::int32_t* state), (index, state))         \
  X(FindPrinterDirectory, (BSTR directory, std::int32_t* index), (directory, index))               \
  X(get_PrinterGroupCount, (std::int32_t* count), (count))                                         \
  X(GetPrinterGroupNameAt, (std::int32_t index, BSTR* name), (index, name))                        \
  X(GetPrinterGroupPrintersAt, (std::int32_t index, BSTR* printers), (index, printers))            \
  X(FindPrinterGroup, (BSTR name, std::int32_t* index), (name, index))                             \
  /* Protection state vocabulary. */                                                               \
  X(GetProtectionStateName, (std::int32_t state, BSTR* name), (state, name))                       \
  X(GetProtectionStateValue, (BSTR name, std::int32_t* state), (name, state))                      \
  /* Printer directories. */                                                                       \
  X(get_PrinterDirectories, (SAFEARRAY** directories), (directories))                              \
  X(GetPrinterDirectoryState, (BSTR& directory, std::int32_t* state), (directory, state))          \
  X(get_PrinterDirectoryStates, (SAFEARRAY** states), (states))                                    \
  X(SetPrinterDirectories, (SAFEARRAY* directories, SAFEARRAY* states), (directories, states))     \
  X(AddPrinterDirectory, (BSTR directory, std::int32_t state), (directory, state))                 \
  X(RemovePrinterDirectory, (BSTR directory), (directory))                                         \
  X(SetPrinterDirectoriesLock, (ZEPBoolean lock), (lock))                                          \
  X(GetPrinterDirectoriesInfo, (BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked),                \
    (origin, lockLevel, locked))                                                                   \
  /* New printer directory. */                                                                     \
  X(get_NewPrinterDirectory, (BSTR* directory), (directory))                                       \
  X(put_NewPrinterDirectory, (BSTR directory), (directory))                                        \
  X(SetNewPrinterDirectoryLock, (ZEPBoolean lock), (lock))                                         \
  X(GetNewPrinterDirectoryInfo, (BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked),               \
    (origin, lockLevel, locked))                                                                   \
  /* Driver configuration path. */                                                                 \
  X(get_DriverConfigurationPath, (BSTR* path), (path))                                             \
  X(put_DriverConfigurationPath, (BSTR path), (path))                                              \
  X(SetDriverConfigurationPathLock, (ZEPBoolean lock), (lock))                                     \
  X(GetDriverConfigurationPathInfo, (BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked),           \
    (origin, lockLevel, locked))                                                                   \
  /* Printer groups. */                                                                            \
  X(get_PrinterGroups, (SAFEARRAY** names), (names))                                               \
  X(GetPrinterGroupPrinterCount, (BSTR& groupName, std::int32_t* count), (groupName, count))       \
  X(get_PrinterGroupPrinters, (SAFEARRAY** printersByGroup), (printersByGroup))                    \
  X(SetPrinterGroups, (SAFEARRAY* names, SAFEARRAY* printersByGroup), (names, printersByGroup))    \
  X(SetPrinterGroup, (BSTR name, BSTR printers), (name, printers))                                 \
  X(RemovePrinterGroup, (BSTR name), (name))                                                       \
  X(SetPrinterGroupsLock, (ZEPBoolean lock), (lock))                                               \
  X(GetPrinterGroupsInfo, (BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked),                     \
    (origin, lockLevel, locked))
// clang-format on

#endif
