// The component's two interfaces in the current process, for the test
// programs that run the component over a real repository (persistence,
// soaks).
#ifndef PrtComponentSession_h
#define PrtComponentSession_h

#include "ZEPBaseUnknown.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"

namespace prttest {

// Asks GetTheController for ZEPIPrtPrintersSettingAtt and then for
// ZEPISysSettingController, and releases both at the end. The first request
// of a process makes and initialises the controller; it fails when a setting
// cannot be read (as in an empty repository) and the controller is then
// asked once more, which answers on the same instance.
class ComponentSession {
 public:
  ComponentSession() {
    _firstRequestResult = Request(IID_ZEPIPrtPrintersSettingAtt, &_settings);
    if (_firstRequestResult != 0 && Request(IID_ZEPIPrtPrintersSettingAtt, &_settings) != 0)
      _settings = nullptr;
    if (Request(IID_ZEPISysSettingController, &_controller) != 0) _controller = nullptr;
  }
  ~ComponentSession() {
    if (_controller != nullptr) _controller->Release();
    if (_settings != nullptr) _settings->Release();
  }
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
  template <typename Interface>
  static long Request(const IID& iid, Interface** out) {
    const long result =
        ZEPPrtPrintersSettingCtrl::GetTheController(iid, reinterpret_cast<ZEPBaseUnknown**>(out));
    if (result != 0) *out = nullptr;
    return result;
  }

  long _firstRequestResult = 0;
  ZEPIPrtPrintersSettingAtt* _settings = nullptr;
  ZEPISysSettingController* _controller = nullptr;
};

}  // namespace prttest

#endif
