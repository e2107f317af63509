/*
 * Builds predictable printer settings and puts them in the component's working set, or saves them,
 * for the benchmarks to start from. The accessors each request an interface on first use and keep
 * the pointer in a function-local static, so later calls cost no lookup. Names and states are
 * computed from an index alone, which lets a benchmark rebuild the expected values without reading
 * them back.
 */
#include "PrinterSettingsSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zepbench {
namespace {

template <typename Interface>
Interface* Request(const IID& iid) {
  Interface* out = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(iid, reinterpret_cast<ZEPBaseUnknown**>(&out)) ==
      0)
    return out;
  // Cleared so that the second attempt starts from null, whatever the first one left.
  out = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(iid, reinterpret_cast<ZEPBaseUnknown**>(&out)) ==
      0)
    return out;
  std::fprintf(stderr, "cannot reach the printer settings controller\n");
  std::exit(1);
}

}  // namespace

std::string StoredPath(ZEPPrtSettingId setting) {
  return std::string("/srv/printers/site/") + ZEPPrtSetting(setting).shortName;
}

ZEPIPrtPrintersSettingAtt& Settings() {
  static ZEPIPrtPrintersSettingAtt* settings =
      Request<ZEPIPrtPrintersSettingAtt>(IID_ZEPIPrtPrintersSettingAtt);
  return *settings;
}

ZEPISysSettingController& SettingController() {
  static ZEPISysSettingController* controller =
      Request<ZEPISysSettingController>(IID_ZEPISysSettingController);
  return *controller;
}

ZEPPrtPrintersSettingCtrl& Controller() {
  // The root object answers IID_ZEPBaseUnknown with itself.
  static ZEPPrtPrintersSettingCtrl* controller =
      static_cast<ZEPPrtPrintersSettingCtrl*>(Request<ZEPBaseUnknown>(IID_ZEPBaseUnknown));
  return *controller;
}

std::string DirectoryName(long index) {
  char name[64];
  // Padding to six digits keeps names equally long below index 1,000,000: 7 gives
  // "/srv/printers/directory-000007".
  std::snprintf(name, sizeof name, "/srv/printers/directory-%06ld", index);
  return name;
}

const char* DirectoryState(long index) {
  // Every third directory, from 0 on, is write-protected: of 10, those at 0, 3, 6 and 9.
  return index % 3 == 0 ? ZEPPrtStateWordProtect : ZEPPrtStateWordFree;
}

void MakeDirectoryLists(long count, ZEPListValZEPUnicodeString& directories,
                        ZEPListValZEPUnicodeString& states) {
  directories.RemoveAll();
  states.RemoveAll();
  for (long i = 0; i < count; ++i) {
    directories.Append(ZEPUnicodeString(DirectoryName(i).c_str()));
    states.Append(ZEPUnicodeString(DirectoryState(i)));
  }
}

bool WriteAllSettings(long directories) {
  ZEPIPrtPrintersSettingAtt& settings = Settings();
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    const long written = ZEPPrtVisitKind(
        row,
        [&](const ZEPPrtPathKind& path) -> long {
          return (settings.*path.set)(ZEPUnicodeString(StoredPath(row.id).c_str()));
        },
        [&](const ZEPPrtListKind& list) -> long {
          ZEPListValZEPUnicodeString first, second;
          if (row.id == ZEPPrtSettingId::PrinterDirectories) {
            MakeDirectoryLists(directories, first, second);
          } else {
            // Two entries of every other list.
            for (const char* name : {"office", "lab"}) {
              first.Append(ZEPUnicodeString(name));
              // A list without state words gets text such as "office printers"; the temporary
              // string lives until the full expression ends, after the copy is built.
              second.Append(ZEPUnicodeString(list.stateWords.empty()
                                                 ? (std::string(name) + " printers").c_str()
                                                 : list.stateWords[0]));
            }
          }
          return list.set(settings, first, second);
        });
    // Stops at the first failure; rows written before it stay in the working set.
    if (written != 0) return false;
  }
  return true;
}

bool StoreAllSettings(long directories) {
  // Commit runs only once every write has succeeded.
  if (WriteAllSettings(directories) && SettingController().Commit(1) == S_OK) return true;
  std::fprintf(stderr, "cannot store the printer settings\n");
  return false;
}

bool HoldDirectories(long count) {
  // Knows only of writes made here, so call StoreAllSettings before the first HoldDirectories, not
  // after. The initial -1 makes even a count of 0 write once.
  static long held = -1;
  if (held == count) return true;
  ZEPListValZEPUnicodeString directories, states;
  MakeDirectoryLists(count, directories, states);
  if (Settings().SetPrinterDirectories(directories, states) != 0) return false;
  // Recorded only after success, so a failed call is tried again.
  held = count;
  return true;
}

}  // namespace zepbench
