/*
 * Answers the settings interface from in-memory maps, so a test can script outcomes and check the
 * operations asked for. Logged operations record themselves before looking up a scripted failure,
 * so a refused call appears in `calls` too. Set and SetLock alter the working maps at once; Save
 * copies these to the committed pair and Rollback copies them back. A test that fills `values`
 * directly must call Start first, or Rollback discards what it filled in.
 */
#include "FakePrinterSettings.h"

#include "SettingValues.h"
#include "ZEPSettingInfo.h"

namespace zepprtadmin::testing {

std::vector<std::string> FakePrinterSettings::Changes() const {
  std::vector<std::string> changes;
  for (const auto& call : calls) {
    // rfind with position 0 matches only at the start, making this a prefix test. History reads
    // are kept: "history 0" counts as a change here.
    if (call.rfind("get ", 0) != 0 && call.rfind("info ", 0) != 0) changes.push_back(call);
  }
  return changes;
}

HRESULT FakePrinterSettings::Get(SettingId setting, SettingValue& value) {
  calls.push_back(std::string("get ") + SettingName(setting));
  // Cleared before the failure check, so a failing Get leaves no earlier content in the caller's
  // value.
  value = SettingValue{};
  if (getFailures.count(setting)) return getFailures[setting];
  const std::optional<SettingValue>& stored = values[setting];
  // As the component does: an empty value reads back as the default, when
  // the setting has one now.
  const std::optional<SettingValue> defaultValue = DefaultValueNow(setting);
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting),
      [&](const ZEPPrtPathKind&) -> HRESULT {
        if (stored) value.path = stored->path;
        if (value.path.empty() && defaultValue) value.path = defaultValue->path;
        // Nothing read: a failure, with the default all the same.
        return stored ? S_OK : E_FAIL;
      },
      [&](const ZEPPrtListKind&) -> HRESULT {
        // Unlike a path, an unset list fails before its default is considered, leaving the entries
        // empty.
        if (!stored) return E_FAIL;
        value.entries = stored->entries;
        if (value.entries.empty() && defaultValue) value.entries = defaultValue->entries;
        return S_OK;
      });
}

HRESULT FakePrinterSettings::Set(SettingId setting, const SettingValue& value) {
  calls.push_back(std::string("set ") + SettingName(setting));
  if (setFailures.count(setting)) return setFailures[setting];
  values[setting] = value;
  return S_OK;
}

HRESULT FakePrinterSettings::SetLock(SettingId setting, bool lock) {
  calls.push_back(std::string(lock ? "lock " : "unlock ") + SettingName(setting));
  if (lockFailures.count(setting)) return lockFailures[setting];
  // The reason is copied at locking time: lock under "a", then set reason "b", and the lock keeps
  // "a" until it is locked again.
  if (lock)
    ownLocks[setting] = _lockReason;
  else
    ownLocks.erase(setting);
  return S_OK;
}

HRESULT FakePrinterSettings::SetLockReason(const std::string& reason) {
  calls.push_back("reason " + reason);
  _lockReason = reason;
  return S_OK;
}

std::optional<std::string> FakePrinterSettings::OwnLock(SettingId setting) {
  auto found = ownLocks.find(setting);
  if (found == ownLocks.end()) return std::nullopt;
  return found->second;
}

HRESULT FakePrinterSettings::GetInfo(SettingId setting, SettingState& state) {
  calls.push_back(std::string("info ") + SettingName(setting));
  // `state` is left untouched here, whereas Get clears its output first.
  if (infoFailures.count(setting)) return infoFailures[setting];
  if (states.count(setting)) {
    state = states[setting];
    return state.origin == ZEPSettingOriginUser ? S_OK : ZEP_S_ADMIN_VALUE;
  }
  state = SettingState{};
  if (!values[setting]) {
    state.origin = ZEPSettingOriginDefault;
    state.originLevel = ZEPSettingLevelNone;
    state.lockLevel = ZEPSettingLevelNone;
    return ZEP_S_DEFAULT_VALUE;
  }
  state.origin = ZEPSettingOriginUser;
  state.originLevel = ZEPSettingLevelUser;
  // Derived states ignore `ownLocks`; a test that needs a locked state puts one in `states`.
  state.lockLevel = ZEPSettingLevelNone;
  state.userModified = true;
  return S_OK;
}

// Only logs the request: `values` stays as it was.
HRESULT FakePrinterSettings::ResetToAdminValues(const std::vector<SettingId>& settings) {
  std::string call = "reset";
  for (const auto setting : settings) call += std::string(" ") + SettingName(setting);
  if (settings.empty()) call += " all";
  calls.push_back(call);
  return S_OK;
}

HRESULT FakePrinterSettings::Rollback() {
  calls.push_back("rollback");
  values = _committed;
  ownLocks = _committedLocks;
  return S_OK;
}

HRESULT FakePrinterSettings::Save() {
  calls.push_back("save");
  // After a failed save the working values remain, and Rollback still returns to the previous
  // commit.
  if (ZEP_SUCCEEDED(saveResult)) {
    _committed = values;
    _committedLocks = ownLocks;
  }
  return saveResult;
}

bool FakePrinterSettings::StoresEmptyValue(SettingId setting) {
  // Counted apart from `calls`, so asking does not disturb an expected call sequence.
  ++emptinessAsked;
  const std::optional<SettingValue>& stored = values[setting];
  return stored && IsEmptyValue(setting, *stored);
}

HRESULT FakePrinterSettings::History(int level, std::size_t limit,
                                     std::vector<ZEPSettingFileRecord>& records) {
  calls.push_back("history " + std::to_string(level));
  records.clear();
  auto found = history.find(level);
  // S_FALSE is a success code: an absent level is no failure, while a level present with no
  // records gives S_OK.
  if (found == history.end()) return S_FALSE;
  for (const auto& record : found->second) {
    // Checked before adding, so limit 0 yields nothing and limit 2 keeps the first two of three.
    if (records.size() == limit) break;
    records.push_back(record);
  }
  return S_OK;
}

HRESULT FakePrinterSettings::WalkHistory(int level, std::size_t limit,
                                         const ZEPSettingHistoryVisitor& visit) {
  std::vector<ZEPSettingFileRecord> records;
  // Logged by History, so a walk also reads "history N". A visitor that stops early does not alter
  // the result.
  const HRESULT result = History(level, limit, records);
  for (const auto& record : records)
    if (!visit(record, nullptr, nullptr)) break;
  return result;
}

}  // namespace zepprtadmin::testing
