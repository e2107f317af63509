/*
 * Lets a setting's info object call back into the controller it belongs to. The constructor starts
 * from defaults with no callbacks, SetFunc binds the controller and its two member functions, and
 * until then both Call functions answer E_FAIL.
 */
#include "ZEPSettingInfo.h"

#include "ZEPSysSettingController.h"

ZEPSettingInfo::ZEPSettingInfo()
    : Origin(ZEPSettingOriginDefault),
      OriginLevel(ZEPSettingLevelNone),
      Locked(0),
      LockLevel(ZEPSettingLevelNone),
      UserModified(0),
      LevelLeftOut(ZEPSettingLevelNone),
      _infoFunction(nullptr),
      _lockFunction(nullptr),
      _controller(nullptr),
      _settingName(nullptr) {
  LockReason[0] = '\0';
}

void ZEPSettingInfo::SetFunc(InfoFunction infoFunction, LockFunction lockFunction,
                             ZEPSysSettingController* controller, char* settingName) {
  _infoFunction = infoFunction;
  _lockFunction = lockFunction;
  _controller = controller;
  // Only the pointer is kept, as with the controller, so the name must stay valid for as long as
  // this object may use it.
  _settingName = settingName;
}

// A pointer to a virtual member dispatches through the object's table, so the
// call reaches the derived controller's operation.
long ZEPSettingInfo::CallInfoFunction(ZEPSettingInfo* target) const {
  if (_controller == nullptr || _infoFunction == nullptr) {
    return E_FAIL;
  }
  return (_controller->*_infoFunction)(target);
}

long ZEPSettingInfo::CallLockFunction(unsigned char lock) const {
  if (_controller == nullptr || _lockFunction == nullptr) {
    return E_FAIL;
  }
  return (_controller->*_lockFunction)(lock);
}
