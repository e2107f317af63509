/*
 * Answers repository operations from an in-memory working set of values and locks, lets a scripted
 * answer take over the result, and logs each call. Under one mutex, an operation looks up a script
 * by operation and key, reads or changes the working set, and returns through Record, so the
 * logged and the returned result are the same. Commit copies the working set to a rollback point
 * and Rollback copies it back. A script stops writes, Commit, Rollback and a reset from taking
 * effect, but scripted reads can still fill values and a scripted Lock or Unlock that answers 0
 * still changes the locks.
 */
#include "ZEPTestingScriptedRepository.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

#include "ZEPSettingLayerContent.h"
#include "ZEPSysSettingController.h"

namespace zeptesting {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// at a missing name. A value without a case ends at "?".
const char* OperationName(RepositoryOperation operation) {
  switch (operation) {
    case RepositoryOperation::ReadIntegers: return "ReadIntegers";
    case RepositoryOperation::ReadStrings: return "ReadStrings";
    case RepositoryOperation::ReadString: return "ReadString";
    case RepositoryOperation::WriteIntegers: return "WriteIntegers";
    case RepositoryOperation::WriteStrings: return "WriteStrings";
    case RepositoryOperation::WriteString: return "WriteString";
    case RepositoryOperation::Lock: return "Lock";
    case RepositoryOperation::Unlock: return "Unlock";
    case RepositoryOperation::GetInfo: return "GetInfo";
    case RepositoryOperation::Commit: return "Commit";
    case RepositoryOperation::Rollback: return "Rollback";
    case RepositoryOperation::ResetToAdminValues: return "ResetToAdminValues";
    case RepositoryOperation::SaveRepository: return "SaveRepository";
  }
  return "?";
}

// Holds all mutable data behind one mutex. The helper methods do not lock: the caller must already
// hold the mutex, which is not recursive, so locking again inside them would deadlock.
struct ScriptedRepository::State {
  // Values and locks are copied as one unit, so a rollback also restores the locks.
  struct Snapshot {
    std::map<std::string, ZEPSettingValue> values;
    std::set<std::string> locks;
  };

  mutable std::mutex mutex;
  Snapshot working;
  // Starts empty and is changed only by an unscripted Commit. A Rollback before that drops
  // everything in the working set, including values placed by StoreIntegers or StoreStrings.
  Snapshot rollbackPoint;
  // An entry with the empty key serves every key that has no entry of its own for that operation.
  std::map<std::pair<RepositoryOperation, std::string>, ScriptedAnswer> scripts;
  std::vector<RepositoryCall> calls;

  // The exact key wins over the empty one. With Lock scripted to fail for "" and to answer 0 for
  // "A", locking "A" succeeds and locking "B" fails. A null key is looked up as "". Finding a
  // script does not use it up; it answers until it is replaced or cleared.
  std::optional<ScriptedAnswer> Find(RepositoryOperation operation, const char* key) const {
    auto it = scripts.find({operation, key != nullptr ? key : ""});
    if (it == scripts.end()) {
      it = scripts.find({operation, ""});
    }
    return it != scripts.end() ? std::optional<ScriptedAnswer>(it->second) : std::nullopt;
  }

  // A value of the other kind counts as absent, so reading strings as integers fills nothing. The
  // pointer leads into the working set: use it only while the mutex is held and before the entry
  // is changed or erased.
  const ZEPSettingValue* Stored(const char* key, ZEPSettingValue::Kind kind) const {
    if (key == nullptr) {
      return nullptr;
    }
    auto it = working.values.find(key);
    return it != working.values.end() && it->second.kind == kind ? &it->second : nullptr;
  }

  // Each operation returns through here, still under the mutex, so the log order is the order in
  // which the calls took effect. The parameter map list is taken from the caller at the time of
  // the call; a null caller is logged with a null list.
  long Record(RepositoryCall call, const ZEPSysSettingController* caller, long result) {
    call.result = result;
    call.paramMapList = caller != nullptr ? caller->GetParamMapList() : nullptr;
    calls.push_back(std::move(call));
    return result;
  }
};

namespace {

// A null key is logged as "", so the log does not tell the two apart. The count also carries other
// numbers: GetInfo puts its flags there and Commit its save argument.
RepositoryCall MakeCall(RepositoryOperation operation, const char* key, long count) {
  RepositoryCall call;
  call.operation = operation;
  call.key = key != nullptr ? key : "";
  call.count = count;
  return call;
}

// How many values a read fills: what is asked for and stored, capped by a
// script's `fill`.
long FillLimit(const std::optional<ScriptedAnswer>& answer, long asked, long stored) {
  // With 5 asked and 3 stored, an unscripted read fills 3, a script with fill 2 fills 2, and one
  // with fill 10 still fills 3.
  long limit = std::min(asked, stored);
  if (answer) {
    // A script without a fill gives 0, so the caller's buffer stays untouched whatever result the
    // script returns.
    limit = answer->fill ? std::min(limit, std::max(0L, *answer->fill)) : 0;
  }
  // A negative count from the caller ends here as 0 and never reaches the copying code.
  return std::max(0L, limit);
}

// Result codes are 32-bit: a script given 0x80004005 as a (positive) long
// still answers a failure.
long AsResultCode(long scripted) {
  // The value is cut to 32 bits and then read as signed: 0x80004005 is 2147500037 as a 64-bit long
  // and comes out as -2147467259.
  return static_cast<HRESULT>(static_cast<std::uint32_t>(scripted));
}

}  // namespace

ScriptedRepository::ScriptedRepository() : _state(std::make_unique<State>()) {}

// Defined here, where State is a complete type, because the unique_ptr needs that to delete it.
ScriptedRepository::~ScriptedRepository() {}

// Sets up a value directly: no script is consulted and no call is logged. An earlier value of
// either kind is replaced, a lock on the key stays, and the rollback point does not change.
void ScriptedRepository::StoreIntegers(const std::string& key, std::vector<int> values) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  _state->working.values[key] = ZEPSettingValue::OfIntegers(std::move(values));
}

void ScriptedRepository::StoreStrings(const std::string& key, std::vector<std::string> values) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  _state->working.values[key] = ZEPSettingValue::OfStrings(std::move(values));
}

// Removes only the value; a lock on the same key remains.
void ScriptedRepository::Erase(const std::string& key) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  _state->working.values.erase(key);
}

// Returns a copy, which stays valid after the mutex is released. A stored empty list comes back as
// an empty vector, while an absent key or a key holding strings gives nullopt.
std::optional<std::vector<int>> ScriptedRepository::Integers(const std::string& key) const {
  std::lock_guard<std::mutex> guard(_state->mutex);
  const ZEPSettingValue* value = _state->Stored(key.c_str(), ZEPSettingValue::Kind::Integers);
  return value != nullptr ? std::optional<std::vector<int>>(value->integers) : std::nullopt;
}

std::optional<std::vector<std::string>> ScriptedRepository::Strings(const std::string& key) const {
  std::lock_guard<std::mutex> guard(_state->mutex);
  const ZEPSettingValue* value = _state->Stored(key.c_str(), ZEPSettingValue::Kind::Strings);
  return value != nullptr ? std::optional<std::vector<std::string>>(value->strings)
                          : std::nullopt;
}

// Looks at the working set, so a lock that has not been committed counts too.
bool ScriptedRepository::IsLocked(const std::string& key) const {
  std::lock_guard<std::mutex> guard(_state->mutex);
  return _state->working.locks.count(key) != 0;
}

void ScriptedRepository::Script(RepositoryOperation operation, const std::string& key,
                                ScriptedAnswer answer) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  // A second script for the same operation and key replaces the first; answers do not queue up.
  _state->scripts[{operation, key}] = answer;
}

void ScriptedRepository::Script(RepositoryOperation operation, const std::string& key,
                                long result) {
  ScriptedAnswer answer;
  answer.result = result;
  // The overload called here takes the mutex itself, so this one must not hold it.
  Script(operation, key, answer);
}

void ScriptedRepository::ClearScripts() {
  std::lock_guard<std::mutex> guard(_state->mutex);
  _state->scripts.clear();
}

std::vector<RepositoryCall> ScriptedRepository::Calls() const {
  std::lock_guard<std::mutex> guard(_state->mutex);
  return _state->calls;
}

// The selected calls keep the order in which they were logged.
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
  std::lock_guard<std::mutex> guard(_state->mutex);
  const auto answer = _state->Find(RepositoryOperation::ReadIntegers, key);
  const ZEPSettingValue* stored = _state->Stored(key, ZEPSettingValue::Kind::Integers);
  long filled = 0;
  if (stored != nullptr && values != nullptr) {
    // The script limits what is filled, but its result is returned separately: a script with
    // result 5 and fill 2 writes two integers and answers 5.
    filled = FillLimit(answer, count, static_cast<long>(stored->integers.size()));
    std::copy_n(stored->integers.begin(), filled, values);
  }
  // Without a script the answer is the number of integers copied, so a missing key, a value of the
  // other kind and a null buffer all answer 0.
  return _state->Record(MakeCall(RepositoryOperation::ReadIntegers, key, count), caller,
                        answer ? answer->result : filled);
}

long ScriptedRepository::ReadStrings(const ZEPSysSettingController* caller, const char* key,
                                     ZEPUnicodeString** values, long count) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  const auto answer = _state->Find(RepositoryOperation::ReadStrings, key);
  const ZEPSettingValue* stored = _state->Stored(key, ZEPSettingValue::Kind::Strings);
  long filled = 0;
  if (stored != nullptr && values != nullptr) {
    const long limit = FillLimit(answer, count, static_cast<long>(stored->strings.size()));
    for (long i = 0; i < limit; ++i) {
      // A null slot is skipped but still uses up its position. With "a", "b", "c" stored, three
      // slots and the middle one null, the outer slots get "a" and "c" and the answer is 2.
      if (values[i] != nullptr) {
        *values[i] = stored->strings[i].c_str();
        ++filled;
      }
    }
  }
  return _state->Record(MakeCall(RepositoryOperation::ReadStrings, key, count), caller,
                        answer ? answer->result : filled);
}

long ScriptedRepository::ReadString(const ZEPSysSettingController* caller, const char* key,
                                    ZEPUnicodeString* value) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  const auto answer = _state->Find(RepositoryOperation::ReadString, key);
  const ZEPSettingValue* stored = _state->Stored(key, ZEPSettingValue::Kind::Strings);
  long filled = 0;
  // Only the first string of the list is read. The limit is 0 for a stored empty list, which keeps
  // front() from being called on it.
  if (stored != nullptr && value != nullptr &&
      FillLimit(answer, 1, static_cast<long>(stored->strings.size())) == 1) {
    *value = stored->strings.front().c_str();
    filled = 1;
  }
  return _state->Record(MakeCall(RepositoryOperation::ReadString, key, 1), caller,
                        answer ? answer->result : filled);
}

long ScriptedRepository::WriteIntegers(const ZEPSysSettingController* caller, const char* key,
                                       const int* values, long count) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  RepositoryCall call = MakeCall(RepositoryOperation::WriteIntegers, key, count);
  // Checked before anything is copied, because the copy relies on a non-negative count and a
  // usable pointer. A null pointer is accepted with count 0, which stores an empty list. Locks
  // play no part in this check.
  const bool valid = ZEPIsStorableSettingKey(key) && count >= 0 &&
                     count <= ZEPSettingMaxValuesPerKey &&
                     (count == 0 || values != nullptr);
  // An invalid call is still logged, with its count but without integers.
  if (valid) {
    call.integers.assign(values, values + count);
  }
  const auto answer = _state->Find(RepositoryOperation::WriteIntegers, key);
  // The script is looked at before validity, so it decides the result even for invalid arguments,
  // and nothing is stored. Without one, the answer is 1 for a stored value and 0 for a refused
  // one.
  if (answer) {
    return _state->Record(std::move(call), caller, answer->result);
  }
  if (!valid) {
    return _state->Record(std::move(call), caller, 0);
  }
  // Copies the integers, because the logged call still needs its own.
  _state->working.values[key] = ZEPSettingValue::OfIntegers(call.integers);
  return _state->Record(std::move(call), caller, 1);
}

long ScriptedRepository::WriteStrings(const ZEPSysSettingController* caller, const char* key,
                                      ZEPUnicodeString* const* values, long count) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  RepositoryCall call = MakeCall(RepositoryOperation::WriteStrings, key, count);
  // One null slot or one text that cannot be stored turns this false for the whole list, so a
  // write never keeps just some of its strings.
  bool valid = ZEPIsStorableSettingKey(key) && count >= 0 &&
               count <= ZEPSettingMaxValuesPerKey &&
               (count == 0 || values != nullptr);
  // Kept apart from the logged strings: the log marks a null slot with nullopt, while a stored
  // list holds plain strings only.
  std::vector<std::string> strings;
  if (values != nullptr) {
    for (long i = 0; i < count; ++i) {
      if (values[i] != nullptr) {
        call.strings.emplace_back(values[i]->ConvertToChar());
        strings.emplace_back(values[i]->ConvertToChar());
        // The size measured is that of the converted text, not of the original Unicode string.
        valid = valid && ZEPIsStorableSettingText(strings.back().size());
      } else {
        call.strings.emplace_back(std::nullopt);
        valid = false;  // never keep a value with holes in it
      }
    }
  }
  const auto answer = _state->Find(RepositoryOperation::WriteStrings, key);
  if (answer) {
    return _state->Record(std::move(call), caller, answer->result);
  }
  if (!valid) {
    return _state->Record(std::move(call), caller, 0);
  }
  _state->working.values[key] = ZEPSettingValue::OfStrings(std::move(strings));
  return _state->Record(std::move(call), caller, 1);
}

long ScriptedRepository::WriteString(const ZEPSysSettingController* caller, const char* key,
                                     const ZEPUnicodeString* value) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  RepositoryCall call = MakeCall(RepositoryOperation::WriteString, key, 1);
  if (value != nullptr) {
    call.strings.emplace_back(value->ConvertToChar());
  } else {
    call.strings.emplace_back(std::nullopt);
  }
  const auto answer = _state->Find(RepositoryOperation::WriteString, key);
  if (answer) {
    return _state->Record(std::move(call), caller, answer->result);
  }
  // The order matters: for a null value the logged entry is nullopt, so the null test has to come
  // before the entry's size is taken.
  if (!ZEPIsStorableSettingKey(key) || value == nullptr ||
      !ZEPIsStorableSettingText(call.strings.back()->size())) {
    return _state->Record(std::move(call), caller, 0);
  }
  // Stored as a list of one, so both ReadString and ReadStrings find it.
  _state->working.values[key] = ZEPSettingValue::OfStrings({value->ConvertToChar()});
  return _state->Record(std::move(call), caller, 1);
}

long ScriptedRepository::Lock(const ZEPSysSettingController* caller, const char* key) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  const auto answer = _state->Find(RepositoryOperation::Lock, key);
  long result = answer ? AsResultCode(answer->result)
                       : (ZEPIsStorableSettingKey(key) ? S_OK : E_INVALIDARG);
  // Only 0 changes the lock set: a script answering S_FALSE or a failure leaves it alone. The null
  // test is needed because a script can answer 0 for a null key. The key need not have a value to
  // be locked.
  if (result == 0 && key != nullptr) {
    _state->working.locks.insert(key);
  }
  return _state->Record(MakeCall(RepositoryOperation::Lock, key, 0), caller, result);
}

long ScriptedRepository::Unlock(const ZEPSysSettingController* caller, const char* key) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  const auto answer = _state->Find(RepositoryOperation::Unlock, key);
  long result = answer ? AsResultCode(answer->result)
                       : (ZEPIsStorableSettingKey(key) ? S_OK : E_INVALIDARG);
  // Unlocking a key that is not locked also answers S_OK, since erasing an absent entry does
  // nothing.
  if (result == 0 && key != nullptr) {
    _state->working.locks.erase(key);
  }
  return _state->Record(MakeCall(RepositoryOperation::Unlock, key, 0), caller, result);
}

long ScriptedRepository::GetInfo(const ZEPSysSettingController* caller, const char* key,
                                 ZEPSettingInfo* info, int flags) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  RepositoryCall call = MakeCall(RepositoryOperation::GetInfo, key, flags);
  // Lets a test see whether the caller passed a record or asked for the result code alone.
  call.recordGiven = info != nullptr;
  const auto answer = _state->Find(RepositoryOperation::GetInfo, key);
  if (answer) {
    // A script without an origin changes only the result and leaves the caller's record as it was.
    if (answer->origin && info != nullptr) {
      info->Origin = *answer->origin;
      info->OriginLevel = *answer->origin == ZEPSettingOriginAdmin  ? 0
                          : *answer->origin == ZEPSettingOriginUser ? ZEPSettingLevelUser
                                                                    : ZEPSettingLevelNone;
      info->Locked = answer->locked;
      // A scripted lock is reported at level 0, whereas a lock from the working set is reported
      // below at the user level.
      info->LockLevel = answer->locked != 0 ? 0 : ZEPSettingLevelNone;
      info->UserModified = *answer->origin == ZEPSettingOriginUser ? 1 : 0;
    }
    return _state->Record(std::move(call), caller, AsResultCode(answer->result));
  }
  if (key == nullptr) {
    return _state->Record(std::move(call), caller, E_INVALIDARG);
  }
  // A value of either kind counts as stored.
  const bool stored = _state->working.values.count(key) != 0;
  const bool locked = _state->working.locks.count(key) != 0;
  if (info != nullptr) {
    info->Origin = stored ? ZEPSettingOriginUser : ZEPSettingOriginDefault;
    info->OriginLevel = stored ? ZEPSettingLevelUser : ZEPSettingLevelNone;
    info->Locked = locked ? 1 : 0;
    info->LockLevel = locked ? ZEPSettingLevelUser : ZEPSettingLevelNone;
    info->UserModified = stored ? 1 : 0;
  }
  // The result follows the value alone: a key that is locked but has no value answers
  // ZEP_S_DEFAULT_VALUE, with Locked set to 1 in the record.
  return _state->Record(std::move(call), caller, stored ? S_OK : ZEP_S_DEFAULT_VALUE);
}

HRESULT ScriptedRepository::Commit(const ZEPSysSettingController* caller, int save) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  // Commit has no key, so only a script registered under the empty key applies.
  const auto answer = _state->Find(RepositoryOperation::Commit, nullptr);
  // Any script prevents the copy, even one that answers S_OK. The save argument is logged but has
  // no other effect.
  if (!answer) {
    _state->rollbackPoint = _state->working;
  }
  return static_cast<HRESULT>(_state->Record(MakeCall(RepositoryOperation::Commit, nullptr, save),
                                             caller, answer ? AsResultCode(answer->result) : S_OK));
}

HRESULT ScriptedRepository::Rollback(const ZEPSysSettingController* caller) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  const auto answer = _state->Find(RepositoryOperation::Rollback, nullptr);
  if (!answer) {
    // Copied rather than moved, so the rollback point survives and a later Rollback returns to the
    // same state.
    _state->working = _state->rollbackPoint;
  }
  return static_cast<HRESULT>(_state->Record(MakeCall(RepositoryOperation::Rollback, nullptr, 0),
                                             caller, answer ? AsResultCode(answer->result) : S_OK));
}

HRESULT ScriptedRepository::ResetToAdminValues(const ZEPSysSettingController* caller,
                                               char** names, int count) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  RepositoryCall call = MakeCall(RepositoryOperation::ResetToAdminValues, nullptr, count);
  if (names != nullptr) {
    for (int i = 0; i < count; ++i) {
      // Null names are left out of the log and of the reset below, while the logged count stays as
      // the caller gave it.
      if (names[i] != nullptr) {
        call.names.emplace_back(names[i]);
      }
    }
  }
  const auto answer = _state->Find(RepositoryOperation::ResetToAdminValues, nullptr);
  if (answer) {
    return static_cast<HRESULT>(
        _state->Record(std::move(call), caller, AsResultCode(answer->result)));
  }
  if (count < 0) {
    return static_cast<HRESULT>(_state->Record(std::move(call), caller, E_INVALIDARG));
  }
  // Without names every value goes. Locks stay, and so does the rollback point, so a Rollback can
  // bring the values back.
  if (count == 0 || names == nullptr) {
    _state->working.values.clear();
  } else {
    const ZEPSysParamMap* maps = caller != nullptr ? caller->GetParamMapList() : nullptr;
    for (const std::string& name : call.names) {
      // A name may stand for a parameter map of the caller, in which case each key in the map's
      // null-terminated list loses its value. The name is then erased as a plain key too, so both
      // uses work.
      if (const ZEPSysParamMap* map = ZEPSysParamMap::Find(maps, name.c_str())) {
        for (char** key = map->GetKeys(); key != nullptr && *key != nullptr; ++key) {
          _state->working.values.erase(*key);
        }
      }
      _state->working.values.erase(name);
    }
  }
  return static_cast<HRESULT>(_state->Record(std::move(call), caller, S_OK));
}

HRESULT ScriptedRepository::SaveRepository(const ZEPSysSettingController* caller,
                                           const char* repositoryName) {
  std::lock_guard<std::mutex> guard(_state->mutex);
  // The repository name takes the place of the key, so a script can answer for one repository and
  // the empty key for the others.
  const auto answer = _state->Find(RepositoryOperation::SaveRepository, repositoryName);
  // Nothing to persist: the scripted working set lives in memory only.
  return static_cast<HRESULT>(
      _state->Record(MakeCall(RepositoryOperation::SaveRepository, repositoryName, 0), caller,
                     answer ? AsResultCode(answer->result) : S_OK));
}

}  // namespace zeptesting
