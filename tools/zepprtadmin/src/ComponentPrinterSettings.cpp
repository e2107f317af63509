#include "ComponentPrinterSettings.h"

#include "ComponentLoader.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPSettingInfo.h"
#include "ZEPSettingRepository.h"
#include "ZEPUnicodeString.h"

namespace zepprtadmin {

HRESULT ComponentPrinterSettings::GetDirectories(std::vector<PrinterDirectory>& directories) {
  ZEPListValZEPUnicodeString paths;
  ZEPListValZEPUnicodeString states;
  const HRESULT result = _settings->GetPrinterDirectories(paths, states);
  // Converted entry by entry: a long list is held once more, not thrice.
  directories.clear();
  directories.reserve(static_cast<std::size_t>(paths.Size()));
  for (int i = 1; i <= paths.Size(); ++i) {
    directories.push_back(
        {paths[i].ConvertToChar(), i <= states.Size() ? states[i].ConvertToChar() : ""});
  }
  return result;
}

HRESULT ComponentPrinterSettings::SetDirectories(const std::vector<PrinterDirectory>& directories) {
  ZEPListValZEPUnicodeString paths;
  ZEPListValZEPUnicodeString states;
  for (const auto& directory : directories) {
    paths.Append(ZEPUnicodeString(directory.path.c_str()));
    states.Append(ZEPUnicodeString(directory.state.c_str()));
  }
  return _settings->SetPrinterDirectories(paths, states);
}

HRESULT ComponentPrinterSettings::GetPath(SettingId setting, std::string& value) {
  ZEPUnicodeString text;
  const HRESULT result = setting == SettingId::NewPrinterDirectory
                             ? _settings->GetNewPrinterDirectory(text)
                             : _settings->GetDriverConfigurationPath(text);
  value = text.ConvertToChar();
  return result;
}

HRESULT ComponentPrinterSettings::SetPath(SettingId setting, const std::string& value) {
  const ZEPUnicodeString text(value.c_str());
  return setting == SettingId::NewPrinterDirectory ? _settings->SetNewPrinterDirectory(text)
                                                   : _settings->SetDriverConfigurationPath(text);
}

HRESULT ComponentPrinterSettings::GetGroups(std::vector<PrinterGroup>& groups) {
  ZEPListValZEPUnicodeString names;
  ZEPListValZEPUnicodeString printers;
  const HRESULT result = _settings->GetPrinterGroups(names, printers);
  groups.clear();
  groups.reserve(static_cast<std::size_t>(names.Size()));
  for (int i = 1; i <= names.Size(); ++i) {
    groups.push_back(
        {names[i].ConvertToChar(), i <= printers.Size() ? printers[i].ConvertToChar() : ""});
  }
  return result;
}

HRESULT ComponentPrinterSettings::SetGroups(const std::vector<PrinterGroup>& groups) {
  ZEPListValZEPUnicodeString names;
  ZEPListValZEPUnicodeString printers;
  for (const auto& group : groups) {
    names.Append(ZEPUnicodeString(group.name.c_str()));
    printers.Append(ZEPUnicodeString(group.printers.c_str()));
  }
  return _settings->SetPrinterGroups(names, printers);
}

HRESULT ComponentPrinterSettings::SetLock(SettingId setting, bool lock) {
  const unsigned char flag = lock ? 1 : 0;
  switch (setting) {
    case SettingId::PrinterDirectories:
      return _settings->SetPrinterDirectoriesLock(flag);
    case SettingId::NewPrinterDirectory:
      return _settings->SetNewPrinterDirectoryLock(flag);
    case SettingId::DriverConfigurationPath:
      return _settings->SetDriverConfigurationPathLock(flag);
    case SettingId::PrinterGroups:
      return _settings->SetPrinterGroupsLock(flag);
  }
  return E_INVALIDARG;
}

HRESULT ComponentPrinterSettings::GetInfo(SettingId setting, SettingState& state) {
  ZEPSettingInfo info;
  HRESULT result = E_INVALIDARG;
  switch (setting) {
    case SettingId::PrinterDirectories:
      result = _settings->GetPrinterDirectoriesInfo(&info);
      break;
    case SettingId::NewPrinterDirectory:
      result = _settings->GetNewPrinterDirectoryInfo(&info);
      break;
    case SettingId::DriverConfigurationPath:
      result = _settings->GetDriverConfigurationPathInfo(&info);
      break;
    case SettingId::PrinterGroups:
      result = _settings->GetPrinterGroupsInfo(&info);
      break;
  }
  if (ZEP_SUCCEEDED(result)) {
    state.origin = info.Origin;
    state.originLevel = info.OriginLevel;
    state.locked = info.Locked != 0;
    state.lockLevel = info.LockLevel;
    state.userModified = info.UserModified != 0;
    state.levelLeftOut = info.LevelLeftOut;
    state.lockReason = info.LockReason;
  }
  return result;
}

HRESULT ComponentPrinterSettings::ResetToAdminValues(const std::vector<SettingId>& settings) {
  if (settings.empty()) return _controller->ResetToAdminValues(nullptr, 0);
  // The interface takes modifiable strings; hand it copies.
  std::vector<std::string> names;
  for (const auto setting : settings) names.emplace_back(SettingName(setting));
  std::vector<char*> pointers;
  for (auto& name : names) pointers.push_back(name.data());
  return _controller->ResetToAdminValues(pointers.data(), static_cast<int>(pointers.size()));
}

HRESULT ComponentPrinterSettings::Rollback() { return _controller->Rollback(); }

HRESULT ComponentPrinterSettings::Save() { return _controller->Commit(1); }

// The repository the component works on: the framework's, reached by name.
std::vector<ZEPSettingLayerStatus> ComponentPrinterSettings::Layers() {
  return ZEPSettingRepositoryLayers(kRepositoryName);
}

HRESULT ComponentPrinterSettings::History(int level, std::size_t limit,
                                          std::vector<ZEPSettingFileRecord>& records) {
  return ZEPSettingRepositoryHistory(kRepositoryName, level, limit, &records);
}

ZEPSettingSaveProblem ComponentPrinterSettings::LastSaveProblem() {
  return ZEPSettingRepositoryLastSaveProblem(kRepositoryName);
}

// The repository the controller works on (the process keeps one per name),
// read by the setting's own keys from the component's table.
bool ComponentPrinterSettings::StoresEmptyValue(SettingId setting) {
  const ZEPPrtSettingRow& row = ZEPPrtSetting(setting);
  const std::shared_ptr<ZEPSettingRepository> repository =
      ZEPAcquireSettingRepository(kRepositoryName);
  if (row.IsList()) {
    int count = -1;
    return repository->ReadIntegers(nullptr, row.keys[0], &count, 1) == 1 && count == 0;
  }
  ZEPUnicodeString text("");
  return repository->ReadString(nullptr, row.keys[0], &text) == 1 && text.GetLengthInChar() == 0;
}

// The component's own default list: an empty list is set in the working set
// and read back, then the working set is rolled back. Nothing is saved.
HRESULT ComponentPrinterSettings::DefaultDirectories(std::vector<PrinterDirectory>& directories) {
  directories.clear();
  HRESULT result = SetDirectories({});
  if (ZEP_SUCCEEDED(result)) result = GetDirectories(directories);
  const HRESULT undone = Rollback();
  if (ZEP_FAILED(result) || ZEP_FAILED(undone)) {
    directories.clear();
    return ZEP_FAILED(result) ? result : undone;
  }
  return S_OK;
}

// The controller's interface is a root object whose implementation, the
// controller, publishes the changes.
ZEPBaseUnknown* ComponentPrinterSettings::ChangePublisher() { return _controller; }

}  // namespace zepprtadmin
