// ZEPSettingInfo: a record describing a setting's administration state.
//
// GetInfo (ZEPSysSettingController) fills the state fields; a component then
// binds its own information and lock operations, the controller and the
// setting's name with SetFunc, so that an administration service can call
// them back through CallInfoFunction and CallLockFunction.
#ifndef ZEPSettingInfo_h
#define ZEPSettingInfo_h

#include "ZEPResultCodes.h"
#include "ZEPSettingLimits.h"
#include "ZEPVN4COREExport.h"

class ZEPSysSettingController;

// Where a value comes from.
enum ZEPSettingOrigin {
  ZEPSettingOriginDefault = 0,  // no layer holds a value
  ZEPSettingOriginAdmin = 1,    // an administration level (OriginLevel says which)
  ZEPSettingOriginUser = 2      // the user's own layer
};

// Levels: administration levels are numbered from 0, the most authoritative;
// the user's level and "no level" have the values below.
enum : int { ZEPSettingLevelNone = -2, ZEPSettingLevelUser = -1 };

class ZEP_VN4CORE_API ZEPSettingInfo {
 public:
  typedef long (ZEPSysSettingController::*InfoFunction)(ZEPSettingInfo*);
  typedef long (ZEPSysSettingController::*LockFunction)(unsigned char);

  ZEPSettingInfo();

  // Keeps the two operations, the controller they are called on and the
  // setting's name (the pointer is kept, not copied).
  void SetFunc(InfoFunction infoFunction, LockFunction lockFunction,
               ZEPSysSettingController* controller, char* settingName);

  // Calls the bound information operation on the bound controller with
  // `target`; E_FAIL when nothing is bound.
  long CallInfoFunction(ZEPSettingInfo* target) const;
  // Calls the bound lock operation (`lock` not 0 locks); E_FAIL when nothing
  // is bound.
  long CallLockFunction(unsigned char lock) const;

  InfoFunction GetInfoFunction() const { return _infoFunction; }
  LockFunction GetLockFunction() const { return _lockFunction; }
  ZEPSysSettingController* GetController() const { return _controller; }
  const char* GetSettingName() const { return _settingName; }

  // State, filled by GetInfo.
  ZEPSettingOrigin Origin;
  int OriginLevel;   // the level the value comes from, or ZEPSettingLevelNone
  int Locked;        // 1 when a level locked the key
  int LockLevel;     // the most authoritative locking level, or ZEPSettingLevelNone
  int UserModified;  // 1 when the user's layer holds a value of its own
  // The most authoritative level left out of the answer: it could not be
  // read and no copy of it is kept, so its value and its lock of the key
  // are not known (and the own layer may not change). ZEPSettingLevelNone
  // when every level took part.
  int LevelLeftOut;
  // The reason the locking level gave for its lock (LockLevel), as UTF-8
  // ending in NUL: a short text for the users it refuses. Empty when the
  // key is not locked or no reason was given.
  char LockReason[ZEPSettingMaxLockReasonBytes + 1];

 private:
  InfoFunction _infoFunction;
  LockFunction _lockFunction;
  ZEPSysSettingController* _controller;
  const char* _settingName;
};

#endif
