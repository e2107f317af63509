// ZEPSysSettingController: the base class of every settings controller.
//
// A controller works on one named settings repository. All controllers over
// one repository name in one process share one working set: what one writes,
// the others read at once. The working set is what ReadAttr and WriteAttr
// see; Commit makes it the rollback point, Rollback returns to that point.
// Every operation is safe to call from several threads. A controller is
// the publisher of its repository's changes: callbacks registered on it are
// told of each changed setting (ZEPSettingChangeNotification.h).
//
// Counting rules:
// - A read returns the number of values it filled: at most `count`, at most
//   the number stored. A missing key, or a key that holds values of the other
//   type (strings for an integer read, integers for a string read), fills
//   none and returns 0. In the string-array form a null entry is left alone
//   and not counted.
// - A write returns 1 when the values were stored, 0 when they were not
//   (a key locked by an administrator, a null key, a negative count, or a
//   string array holding a null entry: nothing is stored then, so a value is
//   never kept with holes in it).
// - Lock and Unlock return 0 on success, a failure code otherwise.
// - GetInfo fills the record (when not null) and returns 0 for a value of the
//   user's own, a positive code for one that does not come from the user
//   (ZEP_S_ADMIN_VALUE, ZEP_S_DEFAULT_VALUE) and a negative code on failure.
// - SetSavepoint and RestoreSavepoint answer result codes and never throw.
#ifndef ZEPSysSettingController_h
#define ZEPSysSettingController_h

#include <memory>
#include <string>

#include "ZEPEventSubscriber.h"
#include "ZEPSettingInfo.h"
#include "ZEPSettingLimits.h"
#include "ZEPSysParamMap.h"
#include "ZEPUnicodeString.h"
#include "ZEPVN4COREExport.h"

class ZEPSettingRepository;
class ZEPSettingSavepoint;

class ZEP_VN4CORE_API ZEPSysSettingController : public ZEPEventSubscriber {
 public:
  explicit ZEPSysSettingController(const char* repositoryName);
  ~ZEPSysSettingController() override;

  // Makes the working set the rollback point and, when `save` is not 0,
  // saves the repository as SaveRepository(null) does.
  virtual HRESULT Commit(int save);
  // Returns the working set to the rollback point.
  virtual HRESULT Rollback();
  // Drops the user's own values of the named keys, so the administrator's
  // value (or none) shows again. A name may also be a setting name of the
  // controller's parameter maps, which stands for all its keys. A `count` of
  // 0 (or a null `names`) resets every key.
  virtual HRESULT ResetToAdminValues(char** names, int count);
  // Saves the working set: to the repository's own file for a null or empty
  // name, else to the repository of that name in the same directory.
  virtual HRESULT SaveRepository(const char* repositoryName);

  const char* GetRepositoryName() const;
  // The parameter maps the component handed over, or null.
  const ZEPSysParamMap* GetParamMapList() const { return _ParamMapList; }

  // A number that grows whenever what a read of the repository answers may
  // have changed: a write, lock, unlock, reset, rollback, a savepoint put
  // back, a save or a reload that took up what another process saved or
  // published (ZEPSettingChangeNotification.h), through this controller or
  // any other over the same repository name. While it stays
  // the same, every read answers what it answered before (a component's
  // own use of the environment aside). Never fails.
  unsigned long long GetChangeCount() const;

  static ZEPMetaClass* MetaObject();

 protected:
  long ReadAttr(const char* key, int* values, long count);
  long ReadAttr(const char* key, ZEPUnicodeString** values, long count);
  long ReadAttr(const char* key, ZEPUnicodeString* value);
  long WriteAttr(const char* key, int* values, long count);
  long WriteAttr(const char* key, ZEPUnicodeString** values, long count);
  long WriteAttr(const char* key, ZEPUnicodeString* value);
  long Lock(const char* key);
  long Unlock(const char* key);
  long GetInfo(const char* key, ZEPSettingInfo* info, int flags);

  // Savepoints of the own layer (see ZEPSettingSavepoint.h). SetSavepoint
  // notes what the own layer holds for each of the `count` keys of `keys`,
  // replacing what `savepoint` held: S_OK; E_POINTER for a null savepoint;
  // E_INVALIDARG for a null `keys`, a count below 1 or a null or unstorable
  // key; E_OUTOFMEMORY when memory runs out (the savepoint is then empty).
  // RestoreSavepoint puts back exactly what the own layer held for those
  // keys (a value, or none), whatever was written or reset since and
  // whatever the levels show, and leaves the savepoint empty; locks are not
  // touched, and a locked key gets its own value back too, since that is no
  // new value. S_OK, also for an empty savepoint (nothing to put back);
  // E_POINTER; E_INVALIDARG for a savepoint of another repository;
  // E_OUTOFMEMORY when memory runs out before anything is put back (the own
  // layer is then as it was and the savepoint kept, to be tried again).
  HRESULT SetSavepoint(char** keys, int count, ZEPSettingSavepoint* savepoint);
  HRESULT RestoreSavepoint(ZEPSettingSavepoint* savepoint);

  // The component's parameter-map list; the component sets it.
  ZEPSysParamMap* _ParamMapList;

 private:
  std::shared_ptr<ZEPSettingRepository> _repository;
  std::string _repositoryName;
};

#endif
