/*
 * Stands between the options page and the component that holds the printer settings. Load() must
 * succeed before settings are read or changed. Read() gives a snapshot of a setting, and Apply()
 * takes a list of changes, writes them one by one and saves them together. If a write fails,
 * everything is rolled back; if the save fails, the snapshots taken beforehand are put back.
 * Either way the caller gets one message saying why.
 */
#include "PageSettings.h"

#include <QCoreApplication>
#include <tuple>

#include "ComponentLoader.h"
#include "ComponentPrinterSettings.h"
#include "ResultCodeText.h"
#include "SettingInfoText.h"
#include "StorageMessages.h"
#include "ZEPISysSettingController.h"

namespace zepprtoptions {
namespace {

constexpr const char* kContext = "zepprtoptions::PageSettings";

std::string Tr(const char* text) {
  return QCoreApplication::translate(kContext, text).toStdString();
}

// "%1"-style arguments filled in order, as QString::arg does.
std::string Format(const char* text, std::initializer_list<std::string> arguments) {
  QString result = QCoreApplication::translate(kContext, text);
  for (const std::string& argument : arguments)
    result = result.arg(QString::fromStdString(argument));
  return result.toStdString();
}

// The result points into `layers`, so the vector must outlive it.
const ZEPSettingLayerStatus* FindOwn(const std::vector<ZEPSettingLayerStatus>& layers) {
  for (const auto& layer : layers)
    if (layer.own) return &layer;
  return nullptr;
}

// Stops at the own level: an unavailable level after it in the list is not reported. The result
// points into `layers`.
const ZEPSettingLayerStatus* UnavailableLevelAbove(
    const std::vector<ZEPSettingLayerStatus>& layers) {
  for (const auto& layer : layers) {
    if (layer.own) return nullptr;
    if (layer.source == ZEPSettingLevelSource::Unavailable) return &layer;
  }
  return nullptr;
}

std::string UnavailableLevelText(const ZEPSettingLayerStatus& layer) {
  return Format(
      QT_TRANSLATE_NOOP("zepprtoptions::PageSettings",
                        "%1 could not be read (%2) and no copy of it is kept, so its locks cannot "
                        "be checked. Nothing was saved: make the level's directory reachable "
                        "again, then press Apply."),
      {zepprtadmin::DescribeLayer(layer), layer.problemFile});
}

}  // namespace

// Two failures count as equal whatever their codes are, and the reason for a lock is not compared.
bool SettingSnapshot::operator==(const SettingSnapshot& other) const {
  const auto stateTuple = [](const SettingSnapshot& s) {
    return std::tuple(s.stateKnown, s.state.origin, s.state.originLevel, s.state.locked,
                      s.state.lockLevel, s.state.userModified);
  };
  return setting == other.setting && ZEP_FAILED(result) == ZEP_FAILED(other.result) &&
         value == other.value && stored == other.stored && hasValue == other.hasValue &&
         unreadable == other.unreadable && stateTuple(*this) == stateTuple(other);
}

PageSettings::PageSettings() = default;
PageSettings::~PageSettings() = default;

bool PageSettings::Load(const std::string& componentPath, std::string& error) {
  auto component = std::make_unique<zepprtadmin::LoadedComponent>();
  if (!component->Load(componentPath, error)) {
    // The loader's second line is written for the tool's standard error.
    const std::string toolPrefix = "\nzepprtadmin: ";
    // Ends because the replacement does not contain the prefix. "A\nzepprtadmin: B" becomes "A.
    // B", one line for a dialog.
    for (std::size_t at; (at = error.find(toolPrefix)) != std::string::npos;)
      error.replace(at, toolPrefix.size(), ". ");
    return false;
  }
  // The access object uses the component's settings and controller, so it is built while the
  // component is at hand, and an earlier one is replaced before its component goes. A failed load
  // above leaves both members as they were.
  _access = std::make_unique<zepprtadmin::ComponentPrinterSettings>(component->Settings(),
                                                                    component->Controller());
  _component = std::move(component);
  return true;
}

// Null until a component has been loaded.
ZEPBaseUnknown* PageSettings::ChangePublisher() const {
  return _access != nullptr ? _access->ChangePublisher() : nullptr;
}

std::vector<ZEPSettingLayerStatus> PageSettings::Layers() const { return _access->Layers(); }

// An own level numbered 0 or higher is an administration level; a negative one is not.
bool PageSettings::AdministrationMode() const {
  const auto own = OwnLayer();
  return own && own->level >= 0;
}

// Returns a copy, because the list it is found in ends with this call.
std::optional<ZEPSettingLayerStatus> PageSettings::OwnLayer() const {
  const std::vector<ZEPSettingLayerStatus> layers = Layers();
  if (const ZEPSettingLayerStatus* own = FindOwn(layers)) return *own;
  return std::nullopt;
}

SettingSnapshot PageSettings::Read(SettingId setting) {
  const zepprtadmin::SettingReport report = zepprtadmin::ReadReport(*_access, setting);
  SettingSnapshot snapshot;
  snapshot.setting = setting;
  snapshot.value = report.value;
  snapshot.stored = report.stored;
  snapshot.hasValue = report.hasValue;
  snapshot.state = report.state;
  // Only a failed information record leaves where the value comes from
  // unknown; a value the component cannot read is a failure of its own.
  snapshot.stateKnown = !report.failed || report.storedValueUnreadable;
  snapshot.unreadable = report.storedValueUnreadable;
  // Set only on failure; otherwise the snapshot keeps its initial result.
  if (report.failed) snapshot.result = report.result;
  return snapshot;
}

// Shows what a setting would be after a reset without keeping the reset: it is done, read and
// rolled back, and nothing is saved.
SettingSnapshot PageSettings::ReadAfterReset(SettingId setting) {
  const HRESULT reset = _access->ResetToAdminValues({setting});
  SettingSnapshot snapshot = ZEP_SUCCEEDED(reset) ? Read(setting) : SettingSnapshot{};
  _access->Rollback();
  if (ZEP_FAILED(reset)) {
    // The reset did not work, so this is the setting as it stands, carrying the reset's error
    // code.
    snapshot = Read(setting);
    snapshot.result = reset;
  }
  return snapshot;
}

// Lower numbers are higher levels. With own level 1, a lock at level 0 is returned, while one at
// level 1 is the administrator's own and is not. Outside administration mode a lock at any level
// counts as above.
std::optional<int> PageSettings::LockingLevelAbove(const SettingState& state) const {
  if (!state.locked || state.lockLevel < 0) return std::nullopt;
  const auto own = OwnLayer();
  if (own && own->level >= 0 && state.lockLevel >= own->level) return std::nullopt;
  return state.lockLevel;
}

bool PageSettings::LockedAtOwnLevel(const SettingState& state) const {
  const auto own = OwnLayer();
  return own && own->level >= 0 && state.locked && state.lockLevel == own->level;
}

bool PageSettings::HasOwnValue(const SettingState& state) const {
  const auto own = OwnLayer();
  if (own && own->level >= 0) {
    // In administration mode a value counts as own only if it comes from exactly this level; one
    // inherited from another level does not.
    return state.origin == ZEPSettingOriginAdmin && state.originLevel == own->level;
  }
  return state.userModified;
}

std::optional<ChangeFailure> PageSettings::Write(const SettingChange& change,
                                                 SettingSnapshot& before) {
  const SettingId setting = change.setting;
  HRESULT result = S_OK;
  // The order matters: the reset comes first so that a value or lock in the same change is set on
  // top of it. Each step runs only if those before it succeeded.
  if (change.reset) result = _access->ResetToAdminValues({setting});
  if (ZEP_SUCCEEDED(result) && change.value) result = _access->Set(setting, *change.value);
  if (ZEP_SUCCEEDED(result) && change.lock) result = _access->SetLock(setting, *change.lock);
  if (ZEP_SUCCEEDED(result)) return std::nullopt;

  // Why, in the tool's words: a lock above, a level whose locks cannot be
  // checked, or the component's result code.
  const std::vector<ZEPSettingLayerStatus> layers = Layers();
  SettingState now = before.state;
  // Asked again, because a lock may have appeared since the snapshot was taken.
  _access->GetInfo(setting, now);
  ChangeFailure failure;
  failure.setting = setting;
  // The most specific reason comes first: a lock above, then a level that cannot be read, and only
  // then the bare result code.
  if (const auto level = LockingLevelAbove(now)) {
    failure.message = zepprtadmin::DescribeLockRefusal(zepprtadmin::SettingName(setting), *level,
                                                       layers, now.lockReason) +
                      Tr(". Nothing was saved.");
  } else if (const ZEPSettingLayerStatus* unavailable = UnavailableLevelAbove(layers)) {
    failure.message = UnavailableLevelText(*unavailable);
  } else {
    failure.message =
        Format(QT_TRANSLATE_NOOP("zepprtoptions::PageSettings",
                                 "Cannot change %1: %2. Nothing was saved."),
               {zepprtadmin::SettingName(setting), zepprtadmin::DescribeResultCode(result)});
  }
  return failure;
}

ChangeFailure PageSettings::DescribeSaveFailure(HRESULT saved) {
  // Fetched before anything else is asked of the component, so that it describes the save that
  // just failed.
  const ZEPSettingSaveProblem problem = _access->LastSaveProblem();
  const std::vector<ZEPSettingLayerStatus> layers = Layers();
  const ZEPSettingLayerStatus* own = FindOwn(layers);
  ChangeFailure failure;
  if (saved == ZEP_E_LEVEL_LOCKED) {
    // %2 occurs twice in the text, and the single file argument fills both places.
    failure.message = Format(
        QT_TRANSLATE_NOOP("zepprtoptions::PageSettings",
                          "Cannot publish %1: its lock file %2 is held by %3. Another publish of "
                          "this level is running, or one was stopped before it ended; if none is "
                          "running, remove %2 and press Apply again. Nothing was saved."),
        {own != nullptr ? zepprtadmin::DescribeLayer(*own) : Tr("the level"), problem.file,
         problem.detail});
    return failure;
  }
  if (saved == ZEP_E_LEVEL_UNAVAILABLE) {
    // If no such level is found, the general message below is used instead.
    if (const ZEPSettingLayerStatus* level = UnavailableLevelAbove(layers)) {
      failure.message = UnavailableLevelText(*level);
      return failure;
    }
  }
  std::string file = problem.file;
  // The file named by the save problem wins over the own level's file; with neither, the text says
  // "their file".
  if (file.empty() && own != nullptr) file = own->file;
  const zepprtadmin::StorageMessage message =
      zepprtadmin::DescribeStorageFailure(saved, file, true);
  failure.message =
      Format(QT_TRANSLATE_NOOP("zepprtoptions::PageSettings",
                               "Cannot save the printer settings to %1: %2. What to do: %3. "
                               "Nothing was saved; your changes are still on the page, and OK "
                               "or Apply tries again."),
             {file.empty() ? Tr("their file") : file, message.reason, message.advice});
  return failure;
}

void PageSettings::Restore(const std::vector<SettingSnapshot>& before) {
  for (const SettingSnapshot& snapshot : before) {
    // Without a readable value or a known origin there is nothing reliable to put back, so the
    // setting is passed over.
    if (snapshot.unreadable || !snapshot.stateKnown) continue;
    const SettingId setting = snapshot.setting;
    // A setting without a value of its own is reset rather than set, or an inherited value would
    // become an own one.
    if (HasOwnValue(snapshot.state)) {
      // What is stored, not what it reads as: an empty value is put back
      // empty, never as the default it reads back as.
      _access->Set(setting, snapshot.stored == zepprtadmin::SettingReport::Stored::Empty
                                ? SettingValue{}
                                : snapshot.value);
    } else {
      _access->ResetToAdminValues({setting});
    }
    // Locks belong to administration levels, so they are put back only in that mode, and after the
    // value.
    if (AdministrationMode()) _access->SetLock(setting, LockedAtOwnLevel(snapshot.state));
  }
  // The values put back are the rollback point again; nothing is saved.
  _component->Controller()->Commit(0);
}

// All or nothing: the first change that fails ends the run, and the ones already written are
// undone.
std::optional<ChangeFailure> PageSettings::Apply(const std::vector<SettingChange>& changes) {
  // What each setting held, read before anything is written, to put back
  // after a failed save.
  std::vector<SettingSnapshot> before;
  // Kept in the same order as `changes`, so that before[i] belongs to changes[i].
  for (const SettingChange& change : changes) before.push_back(Read(change.setting));
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (auto failure = Write(changes[i], before[i])) {
      // Nothing has been saved yet, so a rollback is enough here.
      _access->Rollback();
      return failure;
    }
  }
  const HRESULT saved = _access->Save();
  if (ZEP_FAILED(saved)) {
    // Described before Restore(), whose own writes could otherwise change what the component
    // reports about the save.
    ChangeFailure failure = DescribeSaveFailure(saved);
    Restore(before);
    return failure;
  }
  return std::nullopt;
}

void PageSettings::Rollback() { _access->Rollback(); }

}  // namespace zepprtoptions
