#include "PrinterSettingsSupport.h"

#include <cstdio>
#include <cstdlib>

namespace zepbench {
namespace {

template <typename Interface>
Interface* Request(const IID& iid) {
  Interface* out = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(iid, reinterpret_cast<ZEPBaseUnknown**>(&out)) ==
      0)
    return out;
  out = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(iid, reinterpret_cast<ZEPBaseUnknown**>(&out)) ==
      0)
    return out;
  std::fprintf(stderr, "cannot reach the printer settings controller\n");
  std::exit(1);
}

}  // namespace

const char kNewPrinterDirectory[] = "/srv/printers/site/new-printers";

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
  std::snprintf(name, sizeof name, "/srv/printers/directory-%06ld", index);
  return name;
}

const char* DirectoryState(long index) { return index % 3 == 0 ? "Protect" : "Free"; }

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
  ZEPListValZEPUnicodeString names, states;
  MakeDirectoryLists(directories, names, states);
  ZEPListValZEPUnicodeString groups, printers;
  groups.Append(ZEPUnicodeString("office"));
  printers.Append(ZEPUnicodeString("lp1,lp2"));
  groups.Append(ZEPUnicodeString("lab"));
  printers.Append(ZEPUnicodeString("plotter"));
  return settings.SetPrinterDirectories(names, states) == 0 &&
         settings.SetNewPrinterDirectory(ZEPUnicodeString(kNewPrinterDirectory)) == 0 &&
         settings.SetDriverConfigurationPath(ZEPUnicodeString("/etc/printers/Drivers.cfg")) == 0 &&
         settings.SetPrinterGroups(groups, printers) == 0;
}

bool StoreAllSettings(long directories) {
  if (WriteAllSettings(directories) && SettingController().Commit(1) == S_OK) return true;
  std::fprintf(stderr, "cannot store the printer settings\n");
  return false;
}

bool HoldDirectories(long count) {
  static long held = -1;
  if (held == count) return true;
  ZEPListValZEPUnicodeString directories, states;
  MakeDirectoryLists(count, directories, states);
  if (Settings().SetPrinterDirectories(directories, states) != 0) return false;
  held = count;
  return true;
}

}  // namespace zepbench
