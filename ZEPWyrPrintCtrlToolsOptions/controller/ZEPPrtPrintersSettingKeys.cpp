#include "ZEPPrtPrintersSettingKeys.h"

#include "ZEPSysParamMap.h"

namespace {

char kPrinterDirectories[] = "PrinterDirectories";
char kPrintersDirsCount[] = "PrintersDirsCount";
char kPrintersDirs[] = "PrintersDirs";
char kPrintersDirsState[] = "PrintersDirsState";

char kNewPrinterDirectory[] = "NewPrinterDirectory";
char kAddPrintersDir[] = "AddPrintersDir";

char kDriverConfigurationPath[] = "DriverConfigurationPath";
char kDriverCfgPath[] = "DriverCfgPath";

char kPrinterGroups[] = "PrinterGroups";
char kPrintersGroupsCount[] = "PrintersGroupsCount";
char kPrintersGroupsNames[] = "PrintersGroupsNames";
char kPrintersNamesByGroup[] = "PrintersNamesByGroup";

}  // namespace

char* ZEPPrtPrinterDirectoriesKeys[] = {kPrinterDirectories, kPrintersDirsCount, kPrintersDirs,
                                        kPrintersDirsState, nullptr};
char* ZEPPrtNewPrinterDirectoryKeys[] = {kNewPrinterDirectory, kAddPrintersDir, nullptr};
char* ZEPPrtDriverConfigurationPathKeys[] = {kDriverConfigurationPath, kDriverCfgPath, nullptr};
char* ZEPPrtPrinterGroupsKeys[] = {kPrinterGroups, kPrintersGroupsCount, kPrintersGroupsNames,
                                   kPrintersNamesByGroup, nullptr};

const char ZEPPrtVersionKey[] = "Version";

ZEPSysParamMap* ZEPPrtParamMapList = nullptr;
