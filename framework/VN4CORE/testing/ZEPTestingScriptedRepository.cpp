/*
 * Answers settings calls either from a script or by running a real layered repository whose files
 * live in memory, and keeps a record of each settings call. A call looks for a script by operation
 * and key, runs the real operation if there is none, and appends what was asked and answered to a
 * shared list. Seeding goes straight to the real repository, so it leaves no record and meets no
 * script. Inspection saves the working set to a spare file in memory and reads it back. Scripts
 * and calls share one mutex, which is released before the real repository is called.
 */
#include "ZEPTestingScriptedRepository.h"

#include <algorithm>
#include <cstdint>

#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPSettingStorage.h"
#include "ZEPSysSettingController.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingMemorySettingBackend.h"

namespace zeptesting {

// Gives the enumerator's own name as a static string. The switch has no default, so a compiler
// that checks enum switches can point out an operation added without a case here.
const char* OperationName(RepositoryOperation operation) {
  switch (operation) {
    case RepositoryOperation::ReadIntegers:
      return "ReadIntegers";
    case RepositoryOperation::ReadStrings:
      return "ReadStrings";
    case RepositoryOperation::ReadString:
      return "ReadString";
    case RepositoryOperation::WriteIntegers:
      return "WriteIntegers";
    case RepositoryOperation::WriteStrings:
      return "WriteStrings";
    case RepositoryOperation::WriteString:
      return "WriteString";
    case RepositoryOperation::Lock:
      return "Lock";
    case RepositoryOperation::Unlock:
      return "Unlock";
    case RepositoryOperation::GetInfo:
      return "GetInfo";
    case RepositoryOperation::Commit:
      return "Commit";
    case RepositoryOperation::Rollback:
      return "Rollback";
    case RepositoryOperation::ResetToAdminValues:
      return "ResetToAdminValues";
    case RepositoryOperation::SaveRepository:
      return "SaveRepository";
    case RepositoryOperation::SetSavepoint:
      return "SetSavepoint";
    case RepositoryOperation::RestoreSavepoint:
      return "RestoreSavepoint";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "?";
}

namespace {

// The directory the real repository's own file lives in, in memory only.
constexpr char kMemoryDirectory[] = "/zeptesting/memory";

// Fills in what is known before the operation runs; Record adds the result and the caller's maps.
// A null key becomes "", so operations without a key and calls given a null key look the same in
// the list.
RepositoryCall MakeCall(RepositoryOperation operation, const char* key, long count) {
  RepositoryCall call;
  call.operation = operation;
  call.key = key != nullptr ? key : "";
  call.count = count;
  return call;
}

// Result codes are 32-bit: a script given 0x80004005 as a (positive) long
// still answers a failure.
long AsResultCode(long scripted) {
  // Going through 32 unsigned bits first keeps the bit pattern: where long has 64 bits, 0x80004005
  // arrives as 2147500037 and leaves as -2147467259, so a test for a negative code sees a failure.
  // Small codes such as 0 and 1 come out unchanged.
  return static_cast<HRESULT>(static_cast<std::uint32_t>(scripted));
}

// How many values a scripted read fills for real: at most `fill`, none
// without it.
long FillLimit(const ScriptedAnswer& answer, long asked) {
  // With 5 values asked for, a fill of 3 gives 3, a fill of 8 gives 5 and a fill of -2 gives 0.
  // The inner max keeps a negative fill from becoming a negative count.
  return answer.fill ? std::min(asked, std::max(0L, *answer.fill)) : 0;
}

}  // namespace

// Holds what the public methods share. The two mutexes guard separate things and neither is taken
// while the other is held, so they cannot deadlock against each other; keep it so when adding
// code.
struct ScriptedRepository::State {
  // The real repository's storage is made over this same object, which is how Entry can read back
  // a file that the repository has just saved.
  std::shared_ptr<MemorySettingBackend> storage = std::make_shared<MemorySettingBackend>();
  std::shared_ptr<ZEPSettingRepository> real;
  std::string inspectionName;  // the file in memory a copy of the working set is saved to

  mutable std::mutex mutex;  // scripts and calls
  std::map<std::pair<RepositoryOperation, std::string>, ScriptedAnswer> scripts;
  std::vector<RepositoryCall> calls;
  // Only ever grows, also when scripts are cleared, so that ChangeCount moves on whenever the
  // answers may have changed.
  unsigned long long scriptChanges = 0;  // Script and ClearScripts calls

  // Held for a whole inspection, since every inspection uses the same file: without it one thread
  // could remove the copy between another's save and its read.
  mutable std::mutex inspectionMutex;

  // A script for the exact key wins over one for the empty key. With Lock scripted for "" and for
  // "A", a Lock on "A" gets the second answer and a Lock on "B" the first. The answer is returned
  // as a copy, so it stays usable if another thread replaces or clears the scripts meanwhile.
  std::optional<ScriptedAnswer> Find(RepositoryOperation operation, const char* key) const {
    std::lock_guard<std::mutex> guard(mutex);
    auto it = scripts.find({operation, key != nullptr ? key : ""});
    if (it == scripts.end()) {
      it = scripts.find({operation, ""});
    }
    return it != scripts.end() ? std::optional<ScriptedAnswer>(it->second) : std::nullopt;
  }

  // Runs after the operation, so calls from several threads are listed in the order they finish,
  // not the order they began. The result is passed through, which lets a caller record and return
  // in one statement. Only the pointer to the caller's maps is kept, not their contents at that
  // moment.
  long Record(RepositoryCall call, const ZEPSysSettingController* caller, long result) {
    call.result = result;
    call.paramMapList = caller != nullptr ? caller->GetParamMapList() : nullptr;
    std::lock_guard<std::mutex> guard(mutex);
    calls.push_back(std::move(call));
    return result;
  }

  // The working set's entry for `key`. SaveRepository under another name
  // writes the whole working set and changes nothing in the repository, so
  // the copy is taken from there and dropped again.
  std::optional<ZEPSettingEntry> Entry(const std::string& key) const {
    std::lock_guard<std::mutex> guard(inspectionMutex);
    // A save that fails reads as no entry, so the inspecting methods cannot tell it from a key
    // that is absent.
    if (ZEP_FAILED(real->SaveRepository(nullptr, inspectionName.c_str()))) {
      return std::nullopt;
    }
    // Takes its own copy of the content before the file is removed, so the lookup below no longer
    // depends on the storage.
    std::optional<ZEPSettingLayerContent> copy = storage->File(kMemoryDirectory, inspectionName);
    storage->PutFile(kMemoryDirectory, inspectionName, std::nullopt);
    if (!copy) {
      return std::nullopt;
    }
    auto it = copy->find(key);
    return it != copy->end() ? std::optional<ZEPSettingEntry>(it->second) : std::nullopt;
  }

  // Gives nothing for a missing key, for an entry without a value, such as one that only carries a
  // lock, and for a value of the other type. A key written with strings therefore has no integers.
  std::optional<ZEPSettingValue> Value(const std::string& key, ZEPSettingValue::Kind kind) const {
    std::optional<ZEPSettingEntry> entry = Entry(key);
    if (!entry || !entry->value || entry->value->kind != kind) {
      return std::nullopt;
    }
    return entry->value;
  }
};

ScriptedRepository::ScriptedRepository(const std::string& name)
    : _state(std::make_unique<State>()) {
  // The inspection file must not be the repository's own, or each inspection would save over that
  // file and then remove it. A repository named "Scripted" uses "WorkingSet"; one named
  // "WorkingSet" uses "WorkingSetCopy".
  _state->inspectionName = name != "WorkingSet" ? "WorkingSet" : "WorkingSetCopy";
  // The real repository takes its layers from the environment when it is
  // made: a user directory (in memory) and nothing else.
  ScopedEnvironment layers({{"ZEPUserSettingPath", std::string(kMemoryDirectory)},
                            {"ZEPReferenceSettingPath", std::nullopt},
                            {"ZEPSettingAdministrationMode", std::nullopt}});
  // Has to run while the variables above are set, because the layers are read at this point. The
  // user directory given there is also the one Entry looks in, so the two must stay the same
  // constant.
  _state->real =
      ZEPMakeLayeredSettingRepository(name.c_str(), ZEPMakeSettingStorage(_state->storage));
}

// Defined here, where State is complete: the header only declares it, and a unique_ptr needs the
// full type to delete it.
ScriptedRepository::~ScriptedRepository() {}

// Whatever the real write answers is dropped, so a test that depends on the seed can check it with
// Integers.
void ScriptedRepository::StoreIntegers(const std::string& key, std::vector<int> values) {
  _state->real->WriteIntegers(nullptr, key.c_str(), values.data(),
                              static_cast<long>(values.size()));
}

void ScriptedRepository::StoreStrings(const std::string& key, std::vector<std::string> values) {
  std::vector<ZEPUnicodeString> strings;
  strings.reserve(values.size());
  for (const std::string& value : values) strings.emplace_back(value.c_str());
  std::vector<ZEPUnicodeString*> pointers;
  // Pointers are taken only once all the strings are in place. Taking them while the vector could
  // still grow might leave them pointing at moved elements.
  for (ZEPUnicodeString& string : strings) pointers.push_back(&string);
  _state->real->WriteStrings(nullptr, key.c_str(), pointers.data(),
                             static_cast<long>(pointers.size()));
}

void ScriptedRepository::Erase(const std::string& key) {
  // The reset takes writable char pointers, so the key is copied into a buffer of its own with the
  // terminator added.
  std::vector<char> name(key.begin(), key.end());
  name.push_back('\0');
  char* names[] = {name.data()};
  _state->real->ResetToAdminValues(nullptr, names, 1);
}

std::optional<std::vector<int>> ScriptedRepository::Integers(const std::string& key) const {
  const auto value = _state->Value(key, ZEPSettingValue::Kind::Integers);
  return value ? std::optional<std::vector<int>>(value->integers) : std::nullopt;
}

std::optional<std::vector<std::string>> ScriptedRepository::Strings(const std::string& key) const {
  const auto value = _state->Value(key, ZEPSettingValue::Kind::Strings);
  return value ? std::optional<std::vector<std::string>>(value->strings) : std::nullopt;
}

bool ScriptedRepository::IsLocked(const std::string& key) const {
  // Asks for the entry, not the value, because a key can be locked without holding one.
  const std::optional<ZEPSettingEntry> entry = _state->Entry(key);
  return entry && entry->locked;
}

void ScriptedRepository::Script(RepositoryOperation operation, const std::string& key,
                                ScriptedAnswer answer) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  // Replaces the whole earlier answer for the pair; a fill or an origin from the older script does
  // not carry over.
  _state->scripts[{operation, key}] = answer;
  ++_state->scriptChanges;
}

void ScriptedRepository::Script(RepositoryOperation operation, const std::string& key,
                                long result) {
  // Leaves fill and origin unset, so a read scripted this way fills no values and a GetInfo leaves
  // the record untouched.
  ScriptedAnswer answer;
  answer.result = result;
  Script(operation, key, answer);
}

void ScriptedRepository::ClearScripts() {
  // Recorded calls are kept; ClearCalls drops those.
  std::lock_guard<std::mutex> guard(_state->mutex);
  _state->scripts.clear();
  ++_state->scriptChanges;
}

std::vector<RepositoryCall> ScriptedRepository::Calls() const {
  std::lock_guard<std::mutex> guard(_state->mutex);
  // Returns a copy made under the lock, so the caller can walk it while other threads go on adding
  // calls.
  return _state->calls;
}

std::vector<RepositoryCall> ScriptedRepository::Calls(RepositoryOperation operation) const {
  std::lock_guard<std::mutex> guard(_state->mutex);
  std::vector<RepositoryCall> selected;
  for (const RepositoryCall& call : _state->calls) {
    if (call.operation == operation) {
      selected.push_back(call);
    }
  }
  return selected;
}

void ScriptedRepository::ClearCalls() {
  std::lock_guard<std::mutex> guard(_state->mutex);
  _state->calls.clear();
}

long ScriptedRepository::ReadIntegers(const ZEPSysSettingController* caller, const char* key,
                                      int* values, long count) {
  const auto answer = _state->Find(RepositoryOperation::ReadIntegers, key);
  long result = 0;
  if (!answer) {
    result = _state->real->ReadIntegers(caller, key, values, count);
  } else {
    // Run only for the values it fills; its own answer is dropped. With 4 asked for, a fill of 2
    // and a result of 4, at most two values are filled, yet the caller is told 4. The record below
    // keeps the 4 asked for, not the reduced count.
    _state->real->ReadIntegers(caller, key, values, FillLimit(*answer, count));
    result = answer->result;
  }
  return _state->Record(MakeCall(RepositoryOperation::ReadIntegers, key, count), caller, result);
}

long ScriptedRepository::ReadStrings(const ZEPSysSettingController* caller, const char* key,
                                     ZEPUnicodeString** values, long count) {
  const auto answer = _state->Find(RepositoryOperation::ReadStrings, key);
  long result = 0;
  if (!answer) {
    result = _state->real->ReadStrings(caller, key, values, count);
  } else {
    _state->real->ReadStrings(caller, key, values, FillLimit(*answer, count));
    result = answer->result;
  }
  return _state->Record(MakeCall(RepositoryOperation::ReadStrings, key, count), caller, result);
}

long ScriptedRepository::ReadString(const ZEPSysSettingController* caller, const char* key,
                                    ZEPUnicodeString* value) {
  const auto answer = _state->Find(RepositoryOperation::ReadString, key);
  long result = 0;
  if (!answer) {
    result = _state->real->ReadString(caller, key, value);
  } else {
    // This read has no count to reduce, so the real one is either run or skipped: a fill of 1 or
    // more runs it, and 0 or no fill leaves the string as it was.
    if (FillLimit(*answer, 1) == 1) {
      _state->real->ReadString(caller, key, value);
    }
    result = answer->result;
  }
  return _state->Record(MakeCall(RepositoryOperation::ReadString, key, 1), caller, result);
}

long ScriptedRepository::WriteIntegers(const ZEPSysSettingController* caller, const char* key,
                                       const int* values, long count) {
  RepositoryCall call = MakeCall(RepositoryOperation::WriteIntegers, key, count);
  // The integers of a write that could be stored (with a key, values to
  // read and a count in bounds).
  if (ZEPIsStorableSettingKey(key) && values != nullptr && count > 0 &&
      count <= ZEPSettingMaxValuesPerKey) {
    // Copied only within these bounds, because the count comes from the caller and may not match
    // readable memory. For other writes the record has the count but no integers.
    call.integers.assign(values, values + count);
  }
  const auto answer = _state->Find(RepositoryOperation::WriteIntegers, key);
  const long result =
      answer ? answer->result : _state->real->WriteIntegers(caller, key, values, count);
  return _state->Record(std::move(call), caller, result);
}

long ScriptedRepository::WriteStrings(const ZEPSysSettingController* caller, const char* key,
                                      ZEPUnicodeString* const* values, long count) {
  RepositoryCall call = MakeCall(RepositoryOperation::WriteStrings, key, count);
  if (values != nullptr) {
    for (long i = 0; i < count; ++i) {
      // A null entry keeps its place as nullopt, so the strings in the record line up with the
      // caller's array. They are recorded even when the write is then refused.
      call.strings.emplace_back(values[i] != nullptr
                                    ? std::optional<std::string>(values[i]->ConvertToChar())
                                    : std::nullopt);
    }
  }
  const auto answer = _state->Find(RepositoryOperation::WriteStrings, key);
  const long result =
      answer ? answer->result : _state->real->WriteStrings(caller, key, values, count);
  return _state->Record(std::move(call), caller, result);
}

long ScriptedRepository::WriteString(const ZEPSysSettingController* caller, const char* key,
                                     const ZEPUnicodeString* value) {
  RepositoryCall call = MakeCall(RepositoryOperation::WriteString, key, 1);
  call.strings.emplace_back(value != nullptr ? std::optional<std::string>(value->ConvertToChar())
                                             : std::nullopt);
  const auto answer = _state->Find(RepositoryOperation::WriteString, key);
  const long result = answer ? answer->result : _state->real->WriteString(caller, key, value);
  return _state->Record(std::move(call), caller, result);
}

long ScriptedRepository::Lock(const ZEPSysSettingController* caller, const char* key) {
  const auto answer = _state->Find(RepositoryOperation::Lock, key);
  // Answers a result code although the type is long, so a scripted value is narrowed here, unlike
  // the counts answered by reads and writes.
  const long result = answer ? AsResultCode(answer->result) : _state->real->Lock(caller, key);
  return _state->Record(MakeCall(RepositoryOperation::Lock, key, 0), caller, result);
}

long ScriptedRepository::Unlock(const ZEPSysSettingController* caller, const char* key) {
  const auto answer = _state->Find(RepositoryOperation::Unlock, key);
  const long result = answer ? AsResultCode(answer->result) : _state->real->Unlock(caller, key);
  return _state->Record(MakeCall(RepositoryOperation::Unlock, key, 0), caller, result);
}

long ScriptedRepository::GetInfo(const ZEPSysSettingController* caller, const char* key,
                                 ZEPSettingInfo* info, int flags) {
  // The flags go into the record's count.
  RepositoryCall call = MakeCall(RepositoryOperation::GetInfo, key, flags);
  call.recordGiven = info != nullptr;
  const auto answer = _state->Find(RepositoryOperation::GetInfo, key);
  if (!answer) {
    return _state->Record(std::move(call), caller, _state->real->GetInfo(caller, key, info, flags));
  }
  // A scripted origin stands for level 0 for an administrator's value and
  // for a lock.
  if (answer->origin && info != nullptr) {
    info->Origin = *answer->origin;
    // An administrator's value gives level 0, a user's gives ZEPSettingLevelUser and any other
    // origin ZEPSettingLevelNone. The lock level below is set apart from this, so a user's value
    // can be shown as locked at level 0.
    info->OriginLevel = *answer->origin == ZEPSettingOriginAdmin  ? 0
                        : *answer->origin == ZEPSettingOriginUser ? ZEPSettingLevelUser
                                                                  : ZEPSettingLevelNone;
    info->Locked = answer->locked;
    info->LockLevel = answer->locked != 0 ? 0 : ZEPSettingLevelNone;
    info->UserModified = *answer->origin == ZEPSettingOriginUser ? 1 : 0;
  }
  return _state->Record(std::move(call), caller, AsResultCode(answer->result));
}

HRESULT ScriptedRepository::Commit(const ZEPSysSettingController* caller, int save) {
  // There is no key to look up, so only a script set with an empty key is found. The same holds
  // for Rollback, ResetToAdminValues and RestoreSavepoint.
  const auto answer = _state->Find(RepositoryOperation::Commit, nullptr);
  const long result = answer ? AsResultCode(answer->result) : _state->real->Commit(caller, save);
  // The cast back from long loses nothing: the value is either the real HRESULT or one already
  // narrowed by AsResultCode.
  return static_cast<HRESULT>(
      _state->Record(MakeCall(RepositoryOperation::Commit, nullptr, save), caller, result));
}

HRESULT ScriptedRepository::Rollback(const ZEPSysSettingController* caller) {
  const auto answer = _state->Find(RepositoryOperation::Rollback, nullptr);
  const long result = answer ? AsResultCode(answer->result) : _state->real->Rollback(caller);
  return static_cast<HRESULT>(
      _state->Record(MakeCall(RepositoryOperation::Rollback, nullptr, 0), caller, result));
}

HRESULT ScriptedRepository::ResetToAdminValues(const ZEPSysSettingController* caller, char** names,
                                               int count) {
  RepositoryCall call = MakeCall(RepositoryOperation::ResetToAdminValues, nullptr, count);
  if (names != nullptr) {
    for (int i = 0; i < count; ++i) {
      // Null names are skipped, so the record can hold fewer names than its count: three entries
      // with one null give a count of 3 and two names.
      if (names[i] != nullptr) {
        call.names.emplace_back(names[i]);
      }
    }
  }
  const auto answer = _state->Find(RepositoryOperation::ResetToAdminValues, nullptr);
  const long result = answer ? AsResultCode(answer->result)
                             : _state->real->ResetToAdminValues(caller, names, count);
  return static_cast<HRESULT>(_state->Record(std::move(call), caller, result));
}

HRESULT ScriptedRepository::SaveRepository(const ZEPSysSettingController* caller,
                                           const char* repositoryName) {
  // The repository name takes the place of the key, so a script can refuse saves to one name and
  // let the others run.
  const auto answer = _state->Find(RepositoryOperation::SaveRepository, repositoryName);
  const long result =
      answer ? AsResultCode(answer->result) : _state->real->SaveRepository(caller, repositoryName);
  return static_cast<HRESULT>(_state->Record(
      MakeCall(RepositoryOperation::SaveRepository, repositoryName, 0), caller, result));
}

HRESULT ScriptedRepository::SetSavepoint(const ZEPSysSettingController* caller, char** keys,
                                         int count, ZEPSettingSavepoint* savepoint) {
  // The count is checked before the first element is read, so an empty array gives no key and only
  // a script for the empty key can match. A script set for the second or a later key is not found.
  const char* first = keys != nullptr && count > 0 ? keys[0] : nullptr;
  RepositoryCall call = MakeCall(RepositoryOperation::SetSavepoint, first, count);
  for (int i = 0; keys != nullptr && i < count; ++i) {
    if (keys[i] != nullptr) call.names.emplace_back(keys[i]);
  }
  const auto answer = _state->Find(RepositoryOperation::SetSavepoint, first);
  const long result = answer ? AsResultCode(answer->result)
                             : _state->real->SetSavepoint(caller, keys, count, savepoint);
  return static_cast<HRESULT>(_state->Record(std::move(call), caller, result));
}

HRESULT ScriptedRepository::RestoreSavepoint(const ZEPSysSettingController* caller,
                                             ZEPSettingSavepoint* savepoint) {
  const auto answer = _state->Find(RepositoryOperation::RestoreSavepoint, nullptr);
  const long result =
      answer ? AsResultCode(answer->result) : _state->real->RestoreSavepoint(caller, savepoint);
  return static_cast<HRESULT>(
      _state->Record(MakeCall(RepositoryOperation::RestoreSavepoint, nullptr, 0), caller, result));
}

// The sum moves when either part does, so a reader that compares counts notices a new script even
// though the real repository has not changed. This call is not recorded and cannot be scripted.
unsigned long long ScriptedRepository::ChangeCount(const ZEPSysSettingController* caller) const {
  unsigned long long scripts = 0;
  {
    std::lock_guard<std::mutex> guard(_state->mutex);
    scripts = _state->scriptChanges;
  }
  return _state->real->ChangeCount(caller) + scripts;
}

}  // namespace zeptesting
