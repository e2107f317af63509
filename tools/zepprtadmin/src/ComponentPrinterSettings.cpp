#include "ComponentPrinterSettings.h"

#include <memory>
#include <string_view>
#include <utility>

#include "ComponentLoader.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPSettingInfo.h"
#include "ZEPSettingRepository.h"
#include "ZEPUnicodeString.h"

namespace zepprtadmin {

namespace {

// The two lists a list getter filled, kept and read in place. A second list
// shorter than the first reads as empty texts, as Get converts it.
class ComponentListEntries final : public ListEntriesView {
 public:
  std::size_t Count() const override { return static_cast<std::size_t>(first.Size()); }
  std::string_view First(std::size_t index) const override { return Text(first, index); }
  std::string_view Second(std::size_t index) const override { return Text(second, index); }

  ZEPListValZEPUnicodeString first;
  ZEPListValZEPUnicodeString second;

 private:
  // The text up to its first NUL, as ConvertToChar gives it to a
  // std::string.
  static std::string_view Text(const ZEPListValZEPUnicodeString& list, std::size_t index) {
    const int position = static_cast<int>(index) + 1;
    if (position > list.Size()) return {};
    return list[position].ConvertToChar();
  }
};

}  // namespace

HRESULT ComponentPrinterSettings::Get(SettingId setting, SettingValue& value) {
  value = SettingValue{};
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting),
      [&](const ZEPPrtPathKind& path) -> HRESULT {
        ZEPUnicodeString text;
        const HRESULT result = (_settings->*path.get)(text);
        value.path = text.ConvertToChar();
        return result;
      },
      [&](const ZEPPrtListKind& list) -> HRESULT {
        ZEPListValZEPUnicodeString first;
        ZEPListValZEPUnicodeString second;
        const HRESULT result = (_settings->*list.get)(first, second);
        // Converted entry by entry: a long list is held once more, not thrice.
        value.entries.reserve(static_cast<std::size_t>(first.Size()));
        for (int i = 1; i <= first.Size(); ++i) {
          value.entries.push_back(
              {first[i].ConvertToChar(), i <= second.Size() ? second[i].ConvertToChar() : ""});
        }
        return result;
      });
}

HRESULT ComponentPrinterSettings::GetList(SettingId setting,
                                          std::shared_ptr<const ListEntriesView>& entries) {
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting),
      [&](const ZEPPrtPathKind&) -> HRESULT {
        return PrinterSettingsAccess::GetList(setting, entries);
      },
      [&](const ZEPPrtListKind& list) -> HRESULT {
        auto lists = std::make_shared<ComponentListEntries>();
        const HRESULT result = (_settings->*list.get)(lists->first, lists->second);
        entries = std::move(lists);
        return result;
      });
}

HRESULT ComponentPrinterSettings::Set(SettingId setting, const SettingValue& value) {
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting),
      [&](const ZEPPrtPathKind& path) -> HRESULT {
        return (_settings->*path.set)(ZEPUnicodeString(value.path.c_str()));
      },
      [&](const ZEPPrtListKind& list) -> HRESULT {
        ZEPListValZEPUnicodeString first;
        ZEPListValZEPUnicodeString second;
        for (const ListEntry& entry : value.entries) {
          first.Append(ZEPUnicodeString(entry.first.c_str()));
          second.Append(ZEPUnicodeString(entry.second.c_str()));
        }
        return list.set(*_settings, first, second);
      });
}

HRESULT ComponentPrinterSettings::SetLock(SettingId setting, bool lock) {
  return (_settings->*ZEPPrtSetting(setting).setLock)(lock ? 1 : 0);
}

HRESULT ComponentPrinterSettings::SetLockReason(const std::string& reason) {
  return ZEPSettingRepositorySetLockReason(kRepositoryName, reason.c_str());
}

// The component locks every key of a setting at once: its first key's lock
// is the setting's.
std::optional<std::string> ComponentPrinterSettings::OwnLock(SettingId setting) {
  const std::vector<ZEPSettingLayerStatus> layers = Layers();
  const std::vector<ZEPSettingLayerContent> contents =
      ZEPSettingRepositoryLayerContents(kRepositoryName);
  for (std::size_t i = 0; i < layers.size() && i < contents.size(); ++i) {
    if (!layers[i].own) continue;
    const auto found = contents[i].find(std::string_view(ZEPPrtSetting(setting).keys[0]));
    if (found == contents[i].end() || !found->second.locked) return std::nullopt;
    return found->second.lockReason;
  }
  return std::nullopt;
}

HRESULT ComponentPrinterSettings::GetInfo(SettingId setting, SettingState& state) {
  ZEPSettingInfo info;
  const HRESULT result = (_settings->*ZEPPrtSetting(setting).getInfo)(&info);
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
  // A null array with count 0 is how the controller is asked to reset every key, so callers must
  // not pass an empty list to mean nothing to do.
  if (settings.empty()) return _controller->ResetToAdminValues(nullptr, 0);
  // The interface takes modifiable strings; hand it copies.
  std::vector<std::string> names;
  // All names must be in place before any pointer is taken, because a growing vector moves its
  // strings and would leave earlier pointers dangling. The pointers stay valid only until this
  // method returns.
  for (const auto setting : settings) names.emplace_back(SettingName(setting));
  std::vector<char*> pointers;
  for (auto& name : names) pointers.push_back(name.data());
  return _controller->ResetToAdminValues(pointers.data(), static_cast<int>(pointers.size()));
}

HRESULT ComponentPrinterSettings::Rollback() { return _controller->Rollback(); }

// The argument 1 asks for the commit to be saved as well.
HRESULT ComponentPrinterSettings::Save() { return _controller->Commit(1); }

// The repository the component works on: the framework's, reached by name.
std::vector<ZEPSettingLayerStatus> ComponentPrinterSettings::Layers() {
  return ZEPSettingRepositoryLayers(kRepositoryName);
}

HRESULT ComponentPrinterSettings::History(int level, std::size_t limit,
                                          std::vector<ZEPSettingFileRecord>& records) {
  return ZEPSettingRepositoryHistory(kRepositoryName, level, limit, &records);
}

HRESULT ComponentPrinterSettings::WalkHistory(int level, std::size_t limit,
                                              const ZEPSettingHistoryVisitor& visit) {
  return ZEPSettingRepositoryWalkHistory(kRepositoryName, level, limit, visit);
}

HRESULT ComponentPrinterSettings::RestoreVersion(std::int64_t version, std::int64_t& oldest,
                                                 std::string& refusedKey) {
  return ZEPSettingRepositoryRestoreVersion(kRepositoryName, version, &oldest, &refusedKey);
}

ZEPSettingLayerContent ComponentPrinterSettings::OwnContent() {
  const std::vector<ZEPSettingLayerStatus> layers = Layers();
  std::vector<ZEPSettingLayerContent> contents = ZEPSettingRepositoryLayerContents(kRepositoryName);
  for (std::size_t i = 0; i < layers.size() && i < contents.size(); ++i)
    if (layers[i].own) return std::move(contents[i]);
  return {};
}

std::vector<ZEPSettingLayerContent> ComponentPrinterSettings::LayerContents() {
  return ZEPSettingRepositoryLayerContents(kRepositoryName);
}

ZEPSettingSaveProblem ComponentPrinterSettings::LastSaveProblem() {
  return ZEPSettingRepositoryLastSaveProblem(kRepositoryName);
}

// The one thing read around the component: whether the value it hands out
// as the default is a stored empty value or a value stored equal to the
// default, which its interfaces cannot tell. Read from the repository the
// controller works on (the process keeps one per name), by the setting's
// first key from the component's table.
bool ComponentPrinterSettings::StoresEmptyValue(SettingId setting) {
  const ZEPPrtSettingRow& row = ZEPPrtSetting(setting);
  const std::shared_ptr<ZEPSettingRepository> repository =
      ZEPAcquireSettingRepository(kRepositoryName);
  return ZEPPrtVisitKind(
      row,
      [&](const ZEPPrtPathKind&) {
        ZEPUnicodeString text("");
        return repository->ReadString(nullptr, row.keys[0], &text) == 1 &&
               text.GetLengthInChar() == 0;
      },
      [&](const ZEPPrtListKind&) {
        int count = -1;
        return repository->ReadIntegers(nullptr, row.keys[0], &count, 1) == 1 && count == 0;
      });
}

// The controller's interface is a root object whose implementation, the
// controller, publishes the changes.
ZEPBaseUnknown* ComponentPrinterSettings::ChangePublisher() { return _controller; }

}  // namespace zepprtadmin
