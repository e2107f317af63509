#include "ComponentLoader.h"

#include <dlfcn.h>

#include <cstdlib>

#include "ResultCodeText.h"
#include "SettingsTextFormat.h"
#include "StorageMessages.h"
#include "ZEPDictionary.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPLayeredSettingRepository.h"

namespace zepprtadmin {
namespace {

// The controller's first request fails when its initialisation cannot read
// the settings, as on an empty repository; the instance is kept and the next
// request is answered by it. So a failed request is tried once more.
HRESULT RequestInterface(const IID& iid, void** ppv) {
  *ppv = nullptr;
  HRESULT result = ZEPCreateComponentInterface(kControllerClass, iid, ppv);
  if (ZEP_FAILED(result)) {
    *ppv = nullptr;
    result = ZEPCreateComponentInterface(kControllerClass, iid, ppv);
  }
  if (ZEP_SUCCEEDED(result) && *ppv == nullptr) result = E_POINTER;
  return result;
}

}  // namespace

LoadedComponent::~LoadedComponent() { ReleaseAll(); }

void LoadedComponent::ReleaseAll() {
  if (_settings != nullptr) _settings->Release();
  if (_controller != nullptr) _controller->Release();
  _settings = nullptr;
  _controller = nullptr;
}

bool LoadedComponent::Load(const std::string& libraryPath, std::string& error) {
  ReleaseAll();
  _repositoryUnreadable = false;
  _usageProblem = false;
  const std::string library = libraryPath.empty() ? kComponentLibrary : libraryPath;
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    error = "cannot load the printer settings component: " +
            std::string(reason != nullptr ? reason : library);
    // What to do: the installed library is found through the tool's own run
    // path, which a preloaded library that wraps dlopen (a profiler, say)
    // bypasses; a path given is the user's to check.
    error += libraryPath.empty()
                 ? "; check that the component's package is installed whole, or name the library "
                   "with --component PATH"
                 : "; check the path given to --component";
    return false;
  }
  ::dlerror();
  const auto* settingsIid =
      static_cast<const IID*>(::dlsym(handle, "IID_ZEPIPrtPrintersSettingAtt"));
  if (settingsIid == nullptr) {
    error = library +
            " is not the printer settings component: it exports no "
            "IID_ZEPIPrtPrintersSettingAtt";
    return false;
  }

  void* settings = nullptr;
  HRESULT result = RequestInterface(*settingsIid, &settings);
  if (ZEP_FAILED(result)) {
    error = "cannot reach the printer settings: " + DescribeResultCode(result);
    return false;
  }
  _settings = static_cast<ZEPIPrtPrintersSettingAtt*>(settings);

  void* controller = nullptr;
  result = RequestInterface(IID_ZEPISysSettingController, &controller);
  if (ZEP_FAILED(result)) {
    ReleaseAll();
    error = "cannot reach the printer settings controller: " + DescribeResultCode(result);
    return false;
  }
  _controller = static_cast<ZEPISysSettingController*>(controller);

  // A repository file that could not be read leaves an empty layer: what the
  // controller answers then is not what is stored, so nothing is shown or
  // changed over it.
  result = ZEPSettingRepositoryLoadResult(kRepositoryName);
  if (result == ZEP_E_BAD_ADMINISTRATION_MODE) {
    ReleaseAll();
    // A usage error too: the user fixes the variable.
    _usageProblem = true;
    const char* mode = std::getenv("ZEPSettingAdministrationMode");
    error = std::string("ZEPSettingAdministrationMode is \"") + (mode != nullptr ? mode : "") +
            "\": it must be 0 (user mode) or 1 (administration mode); nothing was read or changed";
    return false;
  }
  if (result == ZEP_E_BAD_ADMINISTRATION_LEVEL) {
    ReleaseAll();
    _usageProblem = true;
    const char* level = std::getenv("ZEPSettingAdministrationLevel");
    error = std::string("ZEPSettingAdministrationLevel is \"") + (level != nullptr ? level : "") +
            "\": it must be the number of an administration directory (0 for the first of "
            "ZEPReferenceSettingPath or --reference-dir, 1 for the second, ...); nothing was read "
            "or changed";
    return false;
  }
  if (result == ZEP_E_NO_ADMINISTRATION_DIRECTORY) {
    ReleaseAll();
    // A usage error: the command line (or the environment) names no
    // directory, and the user fixes it there.
    _usageProblem = true;
    error =
        "administration mode (--admin or ZEPSettingAdministrationMode=1) needs the "
        "administration directory to publish to: name it with --reference-dir DIR, or as the "
        "first directory of ZEPReferenceSettingPath; nothing was read or changed";
    return false;
  }
  if (ZEP_FAILED(result)) {
    ReleaseAll();
    const std::string file = ZEPSettingRepositoryLoadFailureFile(kRepositoryName);
    // In administration mode the own file is level 0, which users read too.
    bool level = false;
    for (const auto& layer : ZEPSettingRepositoryLayers(kRepositoryName))
      if (layer.own && layer.level >= 0) level = true;
    const StorageMessage message = DescribeStorageFailure(result, file, false, level);
    error = std::string("cannot read the settings repository \"") + kRepositoryName + "\"" +
            (file.empty() ? "" : " at " + DisplayText(file)) + ": " + message.reason +
            "\nzepprtadmin: " + message.advice + "; nothing was read or changed";
    _repositoryUnreadable = message.unreadable;
    return false;
  }
  return true;
}

}  // namespace zepprtadmin
