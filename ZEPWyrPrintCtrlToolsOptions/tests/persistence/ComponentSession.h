// The component's two interfaces in the current process.
#ifndef ComponentSession_h
#define ComponentSession_h

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"

namespace prtpersistence {

// Asks GetTheController for ZEPIPrtPrintersSettingAtt and then for
// ZEPISysSettingController, and releases both at the end. The first request
// of a process makes and initialises the controller; it fails when a setting
// cannot be read (as in an empty repository) and the controller is then
// asked once more, which answers on the same instance.
class ComponentSession {
 public:
  ComponentSession();
  ~ComponentSession();
  ComponentSession(const ComponentSession&) = delete;
  ComponentSession& operator=(const ComponentSession&) = delete;

  // Both interfaces were had.
  bool IsOpen() const { return _settings != nullptr && _controller != nullptr; }
  // The result of this process's first request: 0 when every setting could
  // be read when the controller was made.
  long FirstRequestResult() const { return _firstRequestResult; }

  ZEPIPrtPrintersSettingAtt& Settings() const { return *_settings; }
  ZEPISysSettingController& Controller() const { return *_controller; }

 private:
  long _firstRequestResult;
  ZEPIPrtPrintersSettingAtt* _settings;
  ZEPISysSettingController* _controller;
};

}  // namespace prtpersistence

#endif
