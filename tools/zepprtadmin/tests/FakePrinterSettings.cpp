/*
 * Keeps printer settings in memory for tests and logs the calls made on them. Getters and setters
 * work on values, where an absent optional means never set and an empty one means set to nothing.
 * Tests steer the outcome through failure maps per setting, which are consulted after the call is
 * logged but before anything is read or stored. Save copies values to _committed when it succeeds,
 * and Rollback copies them back, so unsaved changes can be undone.
 */
#include "FakePrinterSettings.h"

#include "ZEPSettingInfo.h"

namespace zepprtadmin::testing {

// Drops logged calls that start with a reading prefix and keeps the rest in order: "get X", "set
// X", "save" becomes "set X", "save". Searching backwards from position 0 matches only at the
// start of the text.
std::vector<std::string> FakePrinterSettings::Changes() const {
  std::vector<std::string> changes;
  for (const auto& call : calls) {
    if (call.rfind("get ", 0) != 0 && call.rfind("info ", 0) != 0 &&
        call.rfind("defaults ", 0) != 0)
      changes.push_back(call);
  }
  return changes;
}

// Asks whether a value is present, not whether it has content: a stored empty list counts as
// stored.
bool FakePrinterSettings::Stored(SettingId setting) const {
  switch (setting) {
    case SettingId::PrinterDirectories:
      return values.directories.has_value();
    case SettingId::NewPrinterDirectory:
      return values.newDirectory.has_value();
    case SettingId::DriverConfigurationPath:
      return values.driverConfig.has_value();
    case SettingId::PrinterGroups:
      return values.groups.has_value();
  }
  return false;
}

HRESULT FakePrinterSettings::GetDirectories(std::vector<PrinterDirectory>& directories) {
  calls.push_back("get PrinterDirectories");
  directories.clear();
  // Looked up with count first, because operator[] on a setting without an entry would insert one
  // and make later calls report a failure.
  if (getFailures.count(SettingId::PrinterDirectories)) {
    return getFailures[SettingId::PrinterDirectories];
  }
  if (!values.directories) return E_FAIL;
  // As the component does: an empty list reads back as the default entries.
  directories = values.directories->empty() ? defaultDirectories : *values.directories;
  return S_OK;
}

// A refused call is still logged, but the earlier value stays.
HRESULT FakePrinterSettings::SetDirectories(const std::vector<PrinterDirectory>& directories) {
  calls.push_back("set PrinterDirectories");
  if (setFailures.count(SettingId::PrinterDirectories)) {
    return setFailures[SettingId::PrinterDirectories];
  }
  values.directories = directories;
  return S_OK;
}

// The value is both input and output. A configured failure leaves it untouched; an unset
// NewPrinterDirectory fills in the default only if the caller passed an empty text, and still
// returns E_FAIL.
HRESULT FakePrinterSettings::GetPath(SettingId setting, std::string& value) {
  calls.push_back(std::string("get ") + SettingName(setting));
  // Any setting other than NewPrinterDirectory is taken as the driver configuration path, so
  // callers must pass one of those two.
  auto& stored =
      setting == SettingId::NewPrinterDirectory ? values.newDirectory : values.driverConfig;
  if (getFailures.count(setting)) return getFailures[setting];
  if (!stored) {
    // As the component does: the default, and a failure since nothing was read.
    if (value.empty() && setting == SettingId::NewPrinterDirectory) value = "${Default}";
    return E_FAIL;
  }
  value = *stored;
  // As the component does: an empty path reads back as the default.
  if (value.empty() && setting == SettingId::NewPrinterDirectory) value = "${Default}";
  return S_OK;
}

// Storing an empty text still makes the optional present, which keeps "set to empty" apart from
// "never set".
HRESULT FakePrinterSettings::SetPath(SettingId setting, const std::string& value) {
  calls.push_back(std::string("set ") + SettingName(setting));
  if (setFailures.count(setting)) return setFailures[setting];
  (setting == SettingId::NewPrinterDirectory ? values.newDirectory : values.driverConfig) = value;
  return S_OK;
}

HRESULT FakePrinterSettings::GetGroups(std::vector<PrinterGroup>& groups) {
  calls.push_back("get PrinterGroups");
  groups.clear();
  if (getFailures.count(SettingId::PrinterGroups)) return getFailures[SettingId::PrinterGroups];
  if (!values.groups) return E_FAIL;
  // An empty list is returned as it is with S_OK; groups have no default entries to replace it.
  groups = *values.groups;
  return S_OK;
}

HRESULT FakePrinterSettings::SetGroups(const std::vector<PrinterGroup>& groups) {
  calls.push_back("set PrinterGroups");
  if (setFailures.count(SettingId::PrinterGroups)) return setFailures[SettingId::PrinterGroups];
  values.groups = groups;
  return S_OK;
}

// Only logs the request: no lock is recorded, so GetInfo reports one only if the test puts it in
// states.
HRESULT FakePrinterSettings::SetLock(SettingId setting, bool lock) {
  calls.push_back(std::string(lock ? "lock " : "unlock ") + SettingName(setting));
  if (lockFailures.count(setting)) return lockFailures[setting];
  return S_OK;
}

// A configured failure comes first, then a state supplied by the test, and last a state derived
// from whether a value is stored.
HRESULT FakePrinterSettings::GetInfo(SettingId setting, SettingState& state) {
  calls.push_back(std::string("info ") + SettingName(setting));
  if (infoFailures.count(setting)) return infoFailures[setting];
  if (states.count(setting)) {
    state = states[setting];
    return state.origin == ZEPSettingOriginUser ? S_OK : ZEP_S_ADMIN_VALUE;
  }
  // Clears whatever the caller's structure held, since the branches below set only some of its
  // fields.
  state = SettingState{};
  if (!Stored(setting)) {
    state.origin = ZEPSettingOriginDefault;
    state.originLevel = ZEPSettingLevelNone;
    state.lockLevel = ZEPSettingLevelNone;
    return ZEP_S_DEFAULT_VALUE;
  }
  state.origin = ZEPSettingOriginUser;
  state.originLevel = ZEPSettingLevelUser;
  state.lockLevel = ZEPSettingLevelNone;
  state.userModified = true;
  return S_OK;
}

// Logs the settings in one entry, or "reset all" for an empty list. The stored values are left as
// they are.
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
  return S_OK;
}

HRESULT FakePrinterSettings::Save() {
  calls.push_back("save");
  // A failed save leaves values changed but uncommitted, so a following Rollback returns to the
  // last successful save, or to the initial state if there was none.
  if (ZEP_SUCCEEDED(saveResult)) _committed = values;
  return saveResult;
}

// Tells a stored empty value from a default, which GetDirectories and GetPath hide by returning
// the default in its place. Unset settings give false, and the call is not logged.
bool FakePrinterSettings::StoresEmptyValue(SettingId setting) {
  switch (setting) {
    case SettingId::PrinterDirectories:
      return values.directories && values.directories->empty();
    case SettingId::NewPrinterDirectory:
      return values.newDirectory && values.newDirectory->empty();
    case SettingId::DriverConfigurationPath:
      return values.driverConfig && values.driverConfig->empty();
    case SettingId::PrinterGroups:
      return values.groups && values.groups->empty();
  }
  return false;
}

HRESULT FakePrinterSettings::DefaultDirectories(std::vector<PrinterDirectory>& directories) {
  calls.push_back("defaults PrinterDirectories");
  directories.clear();
  if (ZEP_FAILED(defaultDirectoriesResult)) return defaultDirectoriesResult;
  directories = defaultDirectories;
  return S_OK;
}

HRESULT FakePrinterSettings::History(int level, std::size_t limit,
                                     std::vector<ZEPSettingFileRecord>& records) {
  calls.push_back("history " + std::to_string(level));
  records.clear();
  auto found = history.find(level);
  // S_FALSE is a success code: a level without history gives no records and is not an error.
  if (found == history.end()) return S_FALSE;
  for (const auto& record : found->second) {
    // Tested before adding, so a limit of 2 on three records returns the first two, and a limit of
    // 0 returns none.
    if (records.size() == limit) break;
    records.push_back(record);
  }
  return S_OK;
}

}  // namespace zepprtadmin::testing
