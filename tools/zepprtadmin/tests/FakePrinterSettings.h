// An in-memory PrinterSettingsAccess that records its calls and fails on
// request, for the command tests.
#ifndef ZEPPRTADMIN_TESTS_FAKE_PRINTER_SETTINGS_H
#define ZEPPRTADMIN_TESTS_FAKE_PRINTER_SETTINGS_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PrinterSettings.h"

namespace zepprtadmin::testing {

struct FakeValues {
  std::optional<std::vector<PrinterDirectory>> directories;
  std::optional<std::string> newDirectory;
  std::optional<std::string> driverConfig;
  std::optional<std::vector<PrinterGroup>> groups;
  bool operator==(const FakeValues&) const = default;
};

class FakePrinterSettings : public PrinterSettingsAccess {
 public:
  // What is stored; Rollback returns to the values of the last Save (or of
  // the start).
  FakeValues values;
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

  void Start() { _committed = values; }

  HRESULT GetDirectories(std::vector<PrinterDirectory>& directories) override;
  HRESULT SetDirectories(const std::vector<PrinterDirectory>& directories) override;
  HRESULT GetPath(SettingId setting, std::string& value) override;
  HRESULT SetPath(SettingId setting, const std::string& value) override;
  HRESULT GetGroups(std::vector<PrinterGroup>& groups) override;
  HRESULT SetGroups(const std::vector<PrinterGroup>& groups) override;
  HRESULT SetLock(SettingId setting, bool lock) override;
  HRESULT GetInfo(SettingId setting, SettingState& state) override;
  HRESULT ResetToAdminValues(const std::vector<SettingId>& settings) override;
  HRESULT Rollback() override;
  HRESULT Save() override;
  std::vector<ZEPSettingLayerStatus> Layers() override { return layers; }
  HRESULT History(int level, std::size_t limit,
                  std::vector<ZEPSettingFileRecord>& records) override;
  ZEPSettingSaveProblem LastSaveProblem() override { return saveProblem; }
  // An empty list or an empty path is stored as empty.
  bool StoresEmptyValue(SettingId setting) override;
  // `defaultDirectories`, or `defaultDirectoriesResult` when that fails.
  HRESULT DefaultDirectories(std::vector<PrinterDirectory>& directories) override;

  // What an empty list of directories reads back as.
  std::vector<PrinterDirectory> defaultDirectories = {{"${Reference}", "Free"}};
  HRESULT defaultDirectoriesResult = S_OK;

  std::vector<ZEPSettingLayerStatus> layers;
  std::map<int, std::vector<ZEPSettingFileRecord>> history;  // by level
  ZEPSettingSaveProblem saveProblem;

 private:
  bool Stored(SettingId setting) const;
  FakeValues _committed;
};

}  // namespace zepprtadmin::testing

#endif
