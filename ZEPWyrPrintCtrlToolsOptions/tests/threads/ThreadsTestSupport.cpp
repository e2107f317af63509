#include "ThreadsTestSupport.h"

#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingScriptedRepository.h"

namespace prtthreads {

void CountingRepository::Note(Operation operation, const char* key) {
  std::lock_guard<std::mutex> lock(_mutex);
  ++_counts[{operation, key != nullptr ? key : ""}];
}

long CountingRepository::Count(Operation operation, const std::string& key) const {
  std::lock_guard<std::mutex> lock(_mutex);
  auto found = _counts.find({operation, key});
  return found != _counts.end() ? found->second : 0;
}

long CountingRepository::Total(Operation operation) const {
  std::lock_guard<std::mutex> lock(_mutex);
  long total = 0;
  for (const auto& [which, count] : _counts)
    if (which.first == operation) total += count;
  return total;
}

long CountingRepository::ReadIntegers(const ZEPSysSettingController* caller, const char* key,
                                      int* values, long count) {
  Note(kRead, key);
  return _inner->ReadIntegers(caller, key, values, count);
}

long CountingRepository::ReadStrings(const ZEPSysSettingController* caller, const char* key,
                                     ZEPUnicodeString** values, long count) {
  Note(kRead, key);
  return _inner->ReadStrings(caller, key, values, count);
}

long CountingRepository::ReadString(const ZEPSysSettingController* caller, const char* key,
                                    ZEPUnicodeString* value) {
  Note(kRead, key);
  return _inner->ReadString(caller, key, value);
}

long CountingRepository::WriteIntegers(const ZEPSysSettingController* caller, const char* key,
                                       const int* values, long count) {
  Note(kWrite, key);
  return _inner->WriteIntegers(caller, key, values, count);
}

long CountingRepository::WriteStrings(const ZEPSysSettingController* caller, const char* key,
                                      ZEPUnicodeString* const* values, long count) {
  Note(kWrite, key);
  return _inner->WriteStrings(caller, key, values, count);
}

long CountingRepository::WriteString(const ZEPSysSettingController* caller, const char* key,
                                     const ZEPUnicodeString* value) {
  Note(kWrite, key);
  return _inner->WriteString(caller, key, value);
}

long CountingRepository::Lock(const ZEPSysSettingController* caller, const char* key) {
  Note(kLock, key);
  return _inner->Lock(caller, key);
}

long CountingRepository::Unlock(const ZEPSysSettingController* caller, const char* key) {
  Note(kLock, key);
  return _inner->Unlock(caller, key);
}

long CountingRepository::GetInfo(const ZEPSysSettingController* caller, const char* key,
                                 ZEPSettingInfo* info, int flags) {
  Note(kInfo, key);
  return _inner->GetInfo(caller, key, info, flags);
}

HRESULT CountingRepository::Commit(const ZEPSysSettingController* caller, int save) {
  Note(kCommit, nullptr);
  return _inner->Commit(caller, save);
}

HRESULT CountingRepository::Rollback(const ZEPSysSettingController* caller) {
  Note(kRollback, nullptr);
  return _inner->Rollback(caller);
}

HRESULT CountingRepository::ResetToAdminValues(const ZEPSysSettingController* caller, char** names,
                                               int count) {
  Note(kReset, nullptr);
  return _inner->ResetToAdminValues(caller, names, count);
}

HRESULT CountingRepository::SaveRepository(const ZEPSysSettingController* caller,
                                           const char* repositoryName) {
  Note(kSave, nullptr);
  return _inner->SaveRepository(caller, repositoryName);
}

HRESULT CountingRepository::SetSavepoint(const ZEPSysSettingController* caller, char** keys,
                                         int count, ZEPSettingSavepoint* savepoint) {
  Note(kSavepoint, nullptr);
  return _inner->SetSavepoint(caller, keys, count, savepoint);
}

HRESULT CountingRepository::RestoreSavepoint(const ZEPSysSettingController* caller,
                                             ZEPSettingSavepoint* savepoint) {
  Note(kSavepoint, nullptr);
  return _inner->RestoreSavepoint(caller, savepoint);
}

unsigned long long CountingRepository::ChangeCount(const ZEPSysSettingController* caller) const {
  return _inner->ChangeCount(caller);
}

std::shared_ptr<CountingRepository> InstallCountingRepository() {
  auto counting = std::make_shared<CountingRepository>(
      ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSQLiteSettingStorage()));
  zeptesting::InstallRepository("Printers", counting);
  return counting;
}

namespace {

long WriteList(ZEPSettingRepository& repository, const char* const keys[3],
               const prtgen::Strings& first, const prtgen::Strings& second) {
  const int count = static_cast<int>(first.size());
  if (repository.WriteIntegers(nullptr, keys[0], &count, 1) != 1) return E_FAIL;
  for (int k = 1; k <= 2; ++k) {
    const prtgen::Strings& items = k == 1 ? first : second;
    std::vector<ZEPUnicodeString> strings;
    strings.reserve(items.size());
    for (const std::string& item : items) strings.emplace_back(item.c_str());
    std::vector<ZEPUnicodeString*> pointers;
    for (ZEPUnicodeString& each : strings) pointers.push_back(&each);
    if (repository.WriteStrings(nullptr, keys[k], pointers.data(),
                                static_cast<long>(pointers.size())) != 1)
      return E_FAIL;
  }
  return S_OK;
}

}  // namespace

long SaveSettingsFile(const prtgen::Tag& tag, const prtgen::Shape& shape) {
  auto repository = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSQLiteSettingStorage());
  const prtgen::Values values = prtgen::ValuesOf(tag, shape);
  const int version = 1;
  if (repository->WriteIntegers(nullptr, "Version", &version, 1) != 1) return E_FAIL;
  const ZEPPrtSettingRow* rows = ZEPPrtSettingTable;
  if (WriteList(*repository, rows[0].keys, values.directories, values.states) != S_OK ||
      WriteList(*repository, rows[3].keys, values.groupNames, values.groupPrinters) != S_OK)
    return E_FAIL;
  const ZEPUnicodeString newDirectory(values.newDirectory.c_str());
  const ZEPUnicodeString driverPath(values.driverPath.c_str());
  if (repository->WriteString(nullptr, rows[1].keys[0], &newDirectory) != 1 ||
      repository->WriteString(nullptr, rows[2].keys[0], &driverPath) != 1)
    return E_FAIL;
  return repository->SaveRepository(nullptr, nullptr);
}

long ReadSettingsFile(const std::string& directory, ZEPSettingLayerContent* content) {
  return ZEPMakeSQLiteSettingStorage()->Read(directory, "Printers", content);
}

void Findings::Add(std::string what) {
  _count.fetch_add(1);
  std::lock_guard<std::mutex> lock(_mutex);
  ++_kinds[what.substr(0, what.find(':'))];
  if (_examples.size() < 12) _examples.push_back(std::move(what));
}

std::string Findings::Examples() const {
  std::lock_guard<std::mutex> lock(_mutex);
  std::string text;
  for (const auto& [kind, count] : _kinds) {
    text += "  ";
    text += std::to_string(count);
    text += " x ";
    text += kind;
    text += '\n';
  }
  for (const std::string& each : _examples) {
    text += "  ";
    text += each;
    text += '\n';
  }
  return text;
}

}  // namespace prtthreads
