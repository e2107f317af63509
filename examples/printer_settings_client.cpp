// A client of the printer settings component, as a framework application
// reaches it: it loads the component library, which registers its classes in
// the framework's dictionary, asks the dictionary for the controller's
// interfaces, reads the new printer directory, changes it and saves.
//
//   printer_settings_client [NEW_DIRECTORY]
//
// The settings go to the directory named by ZEPUserSettingPath.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "ZEPDictionary.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPSettingInfo.h"
#include "ZEPUnicodeString.h"

#ifndef ZEP_COMPONENT_LIBRARY
#error "ZEP_COMPONENT_LIBRARY must name the component's library file"
#endif

namespace {

constexpr const char* kControllerClass = "ZEPPrtPrintersSettingCtrl";

// The controller initialises itself on the first request by reading every
// setting. On a repository that holds nothing yet (the first run on a
// machine) that read fails, and so does the request; the controller is kept
// all the same, and from then on it answers. The framework asks again once;
// so does this client.
HRESULT RequestInterface(const IID& iid, void** ppv) {
  HRESULT result = ZEPCreateComponentInterface(kControllerClass, iid, ppv);
  if (ZEP_FAILED(result)) result = ZEPCreateComponentInterface(kControllerClass, iid, ppv);
  return result;
}

int Fail(const char* what, HRESULT result) {
  std::fprintf(stderr, "printer_settings_client: %s failed: 0x%08X\n", what,
               static_cast<unsigned>(result));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: printer_settings_client [NEW_DIRECTORY]\n");
    return 2;
  }
  const char* settingsDirectory = std::getenv("ZEPUserSettingPath");
  if (settingsDirectory == nullptr || *settingsDirectory == '\0') {
    std::fprintf(stderr,
                 "printer_settings_client: ZEPUserSettingPath is not set; set it to the "
                 "directory the settings are kept in\n");
    return 2;
  }

  // Loading the library runs its registrations. It stays loaded: the
  // component keeps one controller for the whole process.
  void* component = dlopen(ZEP_COMPONENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (component == nullptr) {
    std::fprintf(stderr, "printer_settings_client: cannot load the component: %s\n", dlerror());
    return 1;
  }
  // The interface's identifier lives in the component, which is not linked.
  const auto* settingsIid =
      static_cast<const IID*>(dlsym(component, "IID_ZEPIPrtPrintersSettingAtt"));
  if (settingsIid == nullptr) {
    std::fprintf(stderr, "printer_settings_client: %s exports no IID_ZEPIPrtPrintersSettingAtt\n",
                 ZEP_COMPONENT_LIBRARY);
    return 1;
  }

  void* settingsPointer = nullptr;
  HRESULT result = RequestInterface(*settingsIid, &settingsPointer);
  if (ZEP_FAILED(result)) return Fail("asking for the printer settings", result);
  auto* settings = static_cast<ZEPIPrtPrintersSettingAtt*>(settingsPointer);

  void* controllerPointer = nullptr;
  result = RequestInterface(IID_ZEPISysSettingController, &controllerPointer);
  if (ZEP_FAILED(result)) {
    settings->Release();
    return Fail("asking for the setting controller", result);
  }
  auto* controller = static_cast<ZEPISysSettingController*>(controllerPointer);

  int status = 0;
  // A getter fails when nothing is stored for its setting, and hands out the
  // default all the same: on a fresh repository that is the value to show.
  ZEPUnicodeString directory;
  const HRESULT read = settings->GetNewPrinterDirectory(directory);
  // The description tells whose value it is: 0 the user's own, a positive
  // code an administrator's or the default.
  ZEPSettingInfo info;
  const HRESULT origin = settings->GetNewPrinterDirectoryInfo(&info);
  std::printf("new printer directory: %s%s\n", directory.ConvertToChar(),
              ZEP_FAILED(read) ? " (default: nothing stored)"
              : origin == 0    ? ""
                               : " (set by the administrator)");

  if (argc == 2) {
    result = settings->SetNewPrinterDirectory(ZEPUnicodeString(argv[1]));
    // Commit(1) keeps the change as the rollback point and saves it.
    if (ZEP_SUCCEEDED(result)) result = controller->Commit(1);
    if (ZEP_FAILED(result)) {
      status = Fail("saving the new printer directory", result);
    } else {
      directory = "";
      settings->GetNewPrinterDirectory(directory);
      std::printf("saved: %s\n", directory.ConvertToChar());
    }
  }

  controller->Release();
  settings->Release();
  return status;
}
