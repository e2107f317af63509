// ZEPSettingSavepoint: what a controller's own layer held for some keys, so
// that a change of several keys that fails part-way can put exactly that
// back.
//
// The own layer is where the controller's writes go: the user's own values
// (in administration mode, the first administration level's). A savepoint
// notes, for each key, the own layer's value or that it had none, whatever
// shows through from the levels above; a lock is not part of it. Taken by
// ZEPSysSettingController::SetSavepoint and spent by RestoreSavepoint; the
// caller holds it (on the stack, say) and never looks inside. Putting it
// back allocates nothing in the usual case (the keys written since still
// exist), so a failure path can always spend it:
//
//   ZEPSettingSavepoint before;
//   if (SetSavepoint(keys, 3, &before) != S_OK) return E_FAIL;  // nothing written yet
//   if (WriteAttr(keys[0], ...) != 1 || WriteAttr(keys[1], ...) != 1) {
//     RestoreSavepoint(&before);  // both keys hold again what they held
//     return E_FAIL;
//   }
//
// A savepoint belongs to the repository it was taken from; it may be spent
// once. Not copyable. One savepoint is for one thread at a time.
#ifndef ZEPSettingSavepoint_h
#define ZEPSettingSavepoint_h

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZEPSettingLayerContent.h"
#include "ZEPVN4COREExport.h"

class ZEPLayeredSettingRepositoryImpl;

class ZEP_VN4CORE_API ZEPSettingSavepoint {
 public:
  ZEPSettingSavepoint() = default;
  ~ZEPSettingSavepoint() = default;
  ZEPSettingSavepoint(const ZEPSettingSavepoint&) = delete;
  ZEPSettingSavepoint& operator=(const ZEPSettingSavepoint&) = delete;

  // Whether it holds what some keys held: taken, and not spent yet.
  bool IsSet() const { return _repository != nullptr; }

 private:
  friend class ZEPLayeredSettingRepositoryImpl;

  // What the repository that took it notes, and which repository that is.
  struct Noted {
    std::string key;
    std::optional<ZEPSettingValue> value;  // none: the own layer held no value
  };
  std::vector<Noted> _noted;
  const void* _repository = nullptr;
};

#endif
