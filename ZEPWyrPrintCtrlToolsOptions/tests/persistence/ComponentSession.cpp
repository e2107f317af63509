/*
 * Requests the settings interface and then the controller interface, keeps null for one that
 * fails, and releases those obtained in reverse order.
 */
#include "ComponentSession.h"

#include "ZEPPrtPrintersSettingCtrl.h"

namespace prtpersistence {
namespace {

template <typename Interface>
long Request(const IID& iid, Interface** out) {
  return ZEPPrtPrintersSettingCtrl::GetTheController(iid, reinterpret_cast<ZEPBaseUnknown**>(out));
}

}  // namespace

ComponentSession::ComponentSession()
    : _firstRequestResult(0), _settings(nullptr), _controller(nullptr) {
  _firstRequestResult = Request(IID_ZEPIPrtPrintersSettingAtt, &_settings);
  // The retry leaves _firstRequestResult as it was, so a session can be open and still report a
  // nonzero first result.
  if (_firstRequestResult != 0) {
    _settings = nullptr;
    if (Request(IID_ZEPIPrtPrintersSettingAtt, &_settings) != 0) _settings = nullptr;
  }
  if (Request(IID_ZEPISysSettingController, &_controller) != 0) _controller = nullptr;
}

ComponentSession::~ComponentSession() {
  if (_controller != nullptr) _controller->Release();
  if (_settings != nullptr) _settings->Release();
}

}  // namespace prtpersistence
