// A client of the printer settings component, as an application is, for the
// tests that compare what the tool and an application see: it loads the
// component from the path given, reaches the controller through the
// framework's dictionary and prints what the component hands out, in the
// environment it was started with:
//   groups RESULT            the printer groups getter's result (hex)
//   NAME<TAB>PRINTERS        one line per group handed out
//   driver-config RESULT "TEXT"
// Exit status 0, or 1 when the component or its interface cannot be had.
#include <dlfcn.h>

#include <cstdio>

#include "ZEPDictionary.h"
#include "ZEPIPrtPrintersSettingAtt.h"

int main(int argc, char** argv) {
  void* component = argc == 2 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : nullptr;
  const auto* iid = component != nullptr
                        ? static_cast<const IID*>(dlsym(component, "IID_ZEPIPrtPrintersSettingAtt"))
                        : nullptr;
  if (iid == nullptr) {
    std::fprintf(stderr, "usage: component_client_probe COMPONENT (%s)\n", dlerror());
    return 1;
  }
  // The first request fails when a setting cannot be read; the next is
  // answered by the same controller.
  void* answered = nullptr;
  if (ZEP_FAILED(ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl", *iid, &answered)) &&
      ZEP_FAILED(ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl", *iid, &answered))) {
    std::fprintf(stderr, "no printer settings interface\n");
    return 1;
  }
  auto* settings = static_cast<ZEPIPrtPrintersSettingAtt*>(answered);
  ZEPListValZEPUnicodeString names, printers;
  std::printf("groups %08X\n", static_cast<unsigned>(settings->GetPrinterGroups(names, printers)));
  for (int i = 1; i <= names.Size(); ++i)
    std::printf("%s\t%s\n", names[i].ConvertToChar(), printers[i].ConvertToChar());
  ZEPUnicodeString path;
  const HRESULT read = settings->GetDriverConfigurationPath(path);
  std::printf("driver-config %08X \"%s\"\n", static_cast<unsigned>(read), path.ConvertToChar());
  settings->Release();
  return 0;
}
