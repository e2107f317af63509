// The printer settings component in a benchmark process: its two
// interfaces, and the stored settings that the benchmarks start from.
#ifndef PrinterSettingsSupport_h
#define PrinterSettingsSupport_h

#include <string>
#include <vector>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTable.h"

namespace zepbench {

// The controller's interfaces, had once per process (the controller is a
// process-wide singleton): the first request fails when a setting cannot be
// read, as in an empty repository, and is then made once more. Exits the
// process when they cannot be had.
ZEPIPrtPrintersSettingAtt& Settings();
ZEPISysSettingController& SettingController();
// The controller object itself, for calls that do not go through the
// adaptor.
ZEPPrtPrintersSettingCtrl& Controller();

// The directory and state of printer directory `index` (from 0) as the
// benchmarks store them.
std::string DirectoryName(long index);
const char* DirectoryState(long index);
// The text the benchmarks store for a path setting.
std::string StoredPath(ZEPPrtSettingId setting);

// The printer directories and their states, `count` of each.
void MakeDirectoryLists(long count, ZEPListValZEPUnicodeString& directories,
                        ZEPListValZEPUnicodeString& states);

// Writes every setting of the component's table into the working set:
// `directories` printer directories (with their states), two entries of
// every other list (the printer groups), StoredPath for every path. False
// when a write failed.
bool WriteAllSettings(long directories);

// Writes every setting (`directories` printer directories) and saves it,
// in the settings directory the environment names; false, with a message,
// when that fails.
bool StoreAllSettings(long directories);

// Puts `count` printer directories (MakeDirectoryLists) into the working set
// unless it holds them already; false when that fails.
bool HoldDirectories(long count);

}  // namespace zepbench

#endif
