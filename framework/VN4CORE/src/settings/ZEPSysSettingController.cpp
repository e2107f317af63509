/*
 * Hands setting reads, writes, locks, savepoints, commits and rollbacks to a repository that is
 * acquired by name when the controller is built. Each forwarded call carries the controller itself
 * as its first argument, which tells the repository who is asking, and the repository's result
 * goes back to the caller unchanged. No setting values are held here. The controller stays
 * registered with the change notifier from the end of its construction to the start of its
 * destruction.
 */
#include "ZEPSysSettingController.h"

#include "ZEPSettingRepository.h"
#include "settings/ZEPSettingChangeNotifier.h"

// A null name reaches ZEPAcquireSettingRepository as it is but is stored as an empty string,
// because a std::string must not be built from null. Registration waits for the constructor's
// body, where _repository is already set.
ZEPSysSettingController::ZEPSysSettingController(const char* repositoryName)
    : _ParamMapList(nullptr),
      _repository(ZEPAcquireSettingRepository(repositoryName)),
      _repositoryName(repositoryName != nullptr ? repositoryName : "") {
  // The controller publishes its repository's changes.
  ZEPSettingChangeNotifierAddController(this, _repository);
}

// The body runs before the members are destroyed, so the notifier lets go of the controller while
// it is still whole.
ZEPSysSettingController::~ZEPSysSettingController() {
  ZEPSettingChangeNotifierRemoveController(this);
}

HRESULT ZEPSysSettingController::Commit(int save) { return _repository->Commit(this, save); }

HRESULT ZEPSysSettingController::Rollback() { return _repository->Rollback(this); }

HRESULT ZEPSysSettingController::ResetToAdminValues(char** names, int count) {
  return _repository->ResetToAdminValues(this, names, count);
}

HRESULT ZEPSysSettingController::SaveRepository(const char* repositoryName) {
  return _repository->SaveRepository(this, repositoryName);
}

// The pointer belongs to _repositoryName: it is valid no longer than the controller and must not
// be freed. It is never null.
const char* ZEPSysSettingController::GetRepositoryName() const { return _repositoryName.c_str(); }

ZEPMetaClass* ZEPSysSettingController::MetaObject() {
  return fct_RetrieveMetaObject("ZEPSysSettingController", ZEPTypeOfClassImplementation,
                                ZEPEventSubscriber::MetaObject(), "ZEPNull",
                                "ZEPOLApplicationFrame", sizeof(ZEPSysSettingController));
}

// The type of the buffer picks the overload: int* goes to ReadIntegers, ZEPUnicodeString** to
// ReadStrings, and a single string without a count to ReadString. WriteAttr divides in the same
// way.
long ZEPSysSettingController::ReadAttr(const char* key, int* values, long count) {
  return _repository->ReadIntegers(this, key, values, count);
}

long ZEPSysSettingController::ReadAttr(const char* key, ZEPUnicodeString** values, long count) {
  return _repository->ReadStrings(this, key, values, count);
}

long ZEPSysSettingController::ReadAttr(const char* key, ZEPUnicodeString* value) {
  return _repository->ReadString(this, key, value);
}

long ZEPSysSettingController::WriteAttr(const char* key, int* values, long count) {
  return _repository->WriteIntegers(this, key, values, count);
}

long ZEPSysSettingController::WriteAttr(const char* key, ZEPUnicodeString** values, long count) {
  return _repository->WriteStrings(this, key, values, count);
}

long ZEPSysSettingController::WriteAttr(const char* key, ZEPUnicodeString* value) {
  return _repository->WriteString(this, key, value);
}

long ZEPSysSettingController::Lock(const char* key) { return _repository->Lock(this, key); }

long ZEPSysSettingController::Unlock(const char* key) { return _repository->Unlock(this, key); }

long ZEPSysSettingController::GetInfo(const char* key, ZEPSettingInfo* info, int flags) {
  return _repository->GetInfo(this, key, info, flags);
}

HRESULT ZEPSysSettingController::SetSavepoint(char** keys, int count,
                                              ZEPSettingSavepoint* savepoint) {
  return _repository->SetSavepoint(this, keys, count, savepoint);
}

HRESULT ZEPSysSettingController::RestoreSavepoint(ZEPSettingSavepoint* savepoint) {
  return _repository->RestoreSavepoint(this, savepoint);
}

unsigned long long ZEPSysSettingController::GetChangeCount() const {
  return _repository->ChangeCount(this);
}
