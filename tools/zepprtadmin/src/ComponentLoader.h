// Loading the printer settings component the way the framework does.
//
// The library is opened by its SONAME (found through the executable's run
// path) or by a given path; the interface identifier, which the
// component exports, is looked up in it; both interfaces are then asked of
// the controller class by name through the dictionary, which the library
// filled when it was loaded. The tool never links the component.
//
// The library stays loaded until the process ends: the component keeps its
// single controller for the whole process.
#ifndef ZEPPRTADMIN_COMPONENT_LOADER_H
#define ZEPPRTADMIN_COMPONENT_LOADER_H

#include <string>

#include "ZEPResultCodes.h"

class ZEPIPrtPrintersSettingAtt;
class ZEPISysSettingController;

namespace zepprtadmin {

#ifndef ZEPPRTADMIN_COMPONENT_SONAME
#error "ZEPPRTADMIN_COMPONENT_SONAME must name the component's SONAME (set by CMake)"
#endif
// The component by its SONAME, found through the tool's run path in the
// component's own directory, installed or in the build tree alike.
inline constexpr const char* kComponentLibrary = ZEPPRTADMIN_COMPONENT_SONAME;
inline constexpr const char* kControllerClass = "ZEPPrtPrintersSettingCtrl";
// The repository the controller keeps the printer settings in.
inline constexpr const char* kRepositoryName = "Printers";

// The two interfaces on the controller; each holds one reference, given
// back when the object is destroyed.
class LoadedComponent {
 public:
  LoadedComponent() = default;
  LoadedComponent(const LoadedComponent&) = delete;
  LoadedComponent& operator=(const LoadedComponent&) = delete;
  ~LoadedComponent();

  // Loads the library (`libraryPath`, or kComponentLibrary when empty) and
  // obtains both interfaces. On failure returns false with a one-line reason
  // in `error` (the result code included when the component gave one) and
  // holds no interface.
  bool Load(const std::string& libraryPath, std::string& error);
  // After a failed Load: true when it failed because the user's repository
  // file cannot be read (damaged, unreadable, a link refused), not because
  // of the library or the environment.
  bool RepositoryUnreadable() const { return _repositoryUnreadable; }
  // After a failed Load: true when the options or variables ask for what
  // cannot be done (administration mode without an administration
  // directory): a usage error.
  bool UsageProblem() const { return _usageProblem; }

  ZEPIPrtPrintersSettingAtt* Settings() const { return _settings; }
  ZEPISysSettingController* Controller() const { return _controller; }

 private:
  void ReleaseAll();

  ZEPIPrtPrintersSettingAtt* _settings = nullptr;
  ZEPISysSettingController* _controller = nullptr;
  bool _repositoryUnreadable = false;
  bool _usageProblem = false;
};

}  // namespace zepprtadmin

#endif
