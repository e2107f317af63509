// An in-memory PrinterSettingsAccess that records its calls and fails on
// request, for the command tests. Each setting's getter behaves as the
// component's table says of its kind: a path setting hands out its default
// when nothing, or an empty text, is stored (and fails when nothing is); a
// list setting fails with no entry when nothing is stored and hands out its
// default entries for a stored empty list.
#ifndef ZEPPRTADMIN_TESTS_FAKE_PRINTER_SETTINGS_H
#define ZEPPRTADMIN_TESTS_FAKE_PRINTER_SETTINGS_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PrinterSettings.h"
#include "SettingsTextFormat.h"

namespace zepprtadmin::testing {

// A path setting's value, and a list setting's.
inline SettingValue Path(std::string text) {
  SettingValue value;
  value.path = std::move(text);
  return value;
}
inline SettingValue Entries(std::vector<ListEntry> entries) {
  SettingValue value;
  value.entries = std::move(entries);
  return value;
}

class FakePrinterSettings : public PrinterSettingsAccess {
 public:
  // What is stored, by setting (nothing: not set; an empty value is stored
  // empty); Rollback returns to the values of the last Save (or of the
  // start).
  SettingsDocument values;
  // Results to answer instead of doing the operation.
  std::map<SettingId, HRESULT> getFailures, setFailures, lockFailures, infoFailures;
  // States GetInfo answers instead of the one derived from `values`.
  std::map<SettingId, SettingState> states;
  HRESULT saveResult = S_OK;
  // "get PrinterGroups", "set NewPrinterDirectory", "lock PrinterGroups",
  // "unlock ...", "info ...", "reset PrinterGroups NewPrinterDirectory",
  // "reset all", "rollback", "save".
  std::vector<std::string> calls;
  std::vector<std::string> Changes() const;  // calls without get and info

  void Start() {
    _committed = values;
    _committedLocks = ownLocks;
  }

  HRESULT Get(SettingId setting, SettingValue& value) override;
  HRESULT Set(SettingId setting, const SettingValue& value) override;
  // Locks and unlocks the setting in `ownLocks`, with the reason last set.
  HRESULT SetLock(SettingId setting, bool lock) override;
  HRESULT SetLockReason(const std::string& reason) override;
  std::optional<std::string> OwnLock(SettingId setting) override;
  HRESULT GetInfo(SettingId setting, SettingState& state) override;
  HRESULT ResetToAdminValues(const std::vector<SettingId>& settings) override;
  HRESULT Rollback() override;
  HRESULT Save() override;
  std::vector<ZEPSettingLayerStatus> Layers() override { return layers; }
  HRESULT History(int level, std::size_t limit,
                  std::vector<ZEPSettingFileRecord>& records) override;
  // The records of `history`, whose values cannot be told.
  HRESULT WalkHistory(int level, std::size_t limit, const ZEPSettingHistoryVisitor& visit) override;
  // Rolling back is run on the component alone (the end-to-end tests).
  HRESULT RestoreVersion(std::int64_t, std::int64_t&, std::string&) override { return E_NOTIMPL; }
  ZEPSettingLayerContent OwnContent() override { return {}; }
  std::vector<ZEPSettingLayerContent> LayerContents() override { return {}; }
  ZEPSettingSaveProblem LastSaveProblem() override { return saveProblem; }
  // An empty list or an empty path is stored as empty; counted in
  // `emptinessAsked`.
  bool StoresEmptyValue(SettingId setting) override;
  int emptinessAsked = 0;

  // The own layer's locks, by setting, with their reasons.
  std::map<SettingId, std::string> ownLocks;

  std::vector<ZEPSettingLayerStatus> layers;
  std::map<int, std::vector<ZEPSettingFileRecord>> history;  // by level
  ZEPSettingSaveProblem saveProblem;

 private:
  SettingsDocument _committed;
  std::map<SettingId, std::string> _committedLocks;
  std::string _lockReason;
};

}  // namespace zepprtadmin::testing

#endif
