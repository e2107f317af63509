// The printer settings as the page sees them: what each setting reads as,
// where it comes from and who locks it, and the page's changes written
// through the component's interfaces and saved.
//
// Everything goes through ZEPIPrtPrintersSettingAtt and
// ZEPISysSettingController, with the tool's code over them: its access to
// each setting by the component's table (ComponentPrinterSettings) and its
// report of what a setting reads as (SettingReport), so that the page shows
// what the component hands out, as the tool's show does. Where a value
// comes from is told by the repository's layers.
//
// Between two saves the working set holds no change of the page's: edits
// stay in the page until Apply writes and saves them, so the getters answer
// what is stored (or what another process or a level published meanwhile).
#ifndef ZEPPRTOPTIONS_PAGE_SETTINGS_H
#define ZEPPRTOPTIONS_PAGE_SETTINGS_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PrinterSettings.h"
#include "SettingReport.h"

namespace zepprtadmin {
class LoadedComponent;
}

namespace zepprtoptions {

using zepprtadmin::ListEntry;
using zepprtadmin::SettingId;
using zepprtadmin::SettingState;
using zepprtadmin::SettingValue;

// One setting as read: its value, and its administration state.
struct SettingSnapshot {
  SettingId setting = SettingId::PrinterDirectories;
  // A failure: the setting could not be read (or, after a Reset, be reset).
  // Nothing stored is no failure.
  HRESULT result = S_OK;
  // What the component hands out: a path's default when nothing is stored,
  // no entry of a list nothing stores.
  SettingValue value;
  // What the repository holds for it: nothing, a value, or an empty value
  // (which may read as the setting's default).
  zepprtadmin::SettingReport::Stored stored = zepprtadmin::SettingReport::Stored::None;
  // The component hands a value out (false for a list nothing stores, and
  // a path without a default).
  bool hasValue = false;
  bool stateKnown = false;
  SettingState state;
  // A layer holds a value that the component cannot read.
  bool unreadable = false;

  bool IsDefault() const { return stateKnown && state.origin == ZEPSettingOriginDefault; }
  bool operator==(const SettingSnapshot&) const;
};

// What the page asks to change of one setting.
struct SettingChange {
  SettingId setting = SettingId::PrinterDirectories;
  std::optional<SettingValue> value;  // write this value
  bool reset = false;                 // drop the own value first
  std::optional<bool> lock;           // administration mode: lock or unlock it
};

// A change that could not be made or saved, in words: what happened (naming
// the setting or the file) and what to do. The working set holds what is
// stored again; the page keeps its edits.
struct ChangeFailure {
  std::string message;
  std::optional<SettingId> setting;  // the setting it is about, when one
};

class PageSettings {
 public:
  PageSettings();
  ~PageSettings();
  PageSettings(const PageSettings&) = delete;
  PageSettings& operator=(const PageSettings&) = delete;

  // Loads the component (`componentPath`, or by its library name when
  // empty) as the tool does. On failure returns false with the reason, in
  // words, in `error`.
  bool Load(const std::string& componentPath, std::string& error);
  bool Loaded() const { return _access != nullptr; }

  // The object that publishes the settings' changes (the component's
  // controller), or null.
  ZEPBaseUnknown* ChangePublisher() const;

  // The repository's layers, as this process reads them now.
  std::vector<ZEPSettingLayerStatus> Layers() const;
  bool AdministrationMode() const;
  // The own layer (level 0 in administration mode, else the user's file).
  std::optional<ZEPSettingLayerStatus> OwnLayer() const;

  // Reads the setting through the interfaces: what the component hands out.
  SettingSnapshot Read(SettingId setting);
  // What the setting would read as once its own value is dropped; the
  // working set is left as it was.
  SettingSnapshot ReadAfterReset(SettingId setting);

  // The level above the own layer that locks the setting in `state`, when
  // one does: a lock of the own layer refuses nothing to it.
  std::optional<int> LockingLevelAbove(const SettingState& state) const;
  // The level 0 lock of administration mode.
  bool LockedAtOwnLevel(const SettingState& state) const;
  // The user (or, in administration mode, level 0) holds a value of its own.
  bool HasOwnValue(const SettingState& state) const;

  // Makes every change in the working set and saves (Commit(1)). On failure
  // returns the failure and leaves the working set holding what is stored.
  std::optional<ChangeFailure> Apply(const std::vector<SettingChange>& changes);
  // Drops every change of the working set (Rollback).
  void Rollback();

 private:
  std::optional<ChangeFailure> Write(const SettingChange& change, SettingSnapshot& before);
  ChangeFailure DescribeSaveFailure(HRESULT saved);
  // After a failed save (whose commit already made the changes the rollback
  // point), puts back what each changed setting held before.
  void Restore(const std::vector<SettingSnapshot>& before);

  std::unique_ptr<zepprtadmin::LoadedComponent> _component;
  std::unique_ptr<zepprtadmin::PrinterSettingsAccess> _access;
};

}  // namespace zepprtoptions

#endif
