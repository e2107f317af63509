// The printer settings as the tool sees them, and the access to them.
//
// PrinterSettingsAccess is what the commands work on: the component behind
// it (ComponentPrinterSettings) in the tool, a fake in the tests. Text is
// UTF-8 in std::string throughout. Every operation returns the component's
// result code unchanged; out-arguments hold whatever the component left in
// them, also on failure.
#ifndef ZEPPRTADMIN_PRINTER_SETTINGS_H
#define ZEPPRTADMIN_PRINTER_SETTINGS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ListEntriesView.h"
#include "SettingNames.h"
#include "ZEPBaseUnknown.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPResultCodes.h"

namespace zepprtadmin {

// One entry of a list setting: its two columns (a printer directory's path
// and state, a group's name and printers).
struct ListEntry {
  std::string first;
  std::string second;
  bool operator==(const ListEntry&) const = default;
};

// A setting's value, as its kind (ZEPPrtPrintersSettingTable.h) says: a
// path's text in `path`, a list's entries in `entries`; the other member
// stays empty.
struct SettingValue {
  std::string path;
  std::vector<ListEntry> entries;
  bool operator==(const SettingValue&) const = default;
};

// The administration state of a setting, copied out of ZEPSettingInfo.
struct SettingState {
  int origin = 0;       // ZEPSettingOrigin
  int originLevel = 0;  // administration level, ZEPSettingLevelUser or ZEPSettingLevelNone
  bool locked = false;
  int lockLevel = 0;
  bool userModified = false;
  // A level the component's answer was made without (it could not be read,
  // and no copy of it is kept), or ZEPSettingLevelNone.
  int levelLeftOut = ZEPSettingLevelNone;
  // The reason the locking level gave for its lock; empty when none.
  std::string lockReason;
};

class PrinterSettingsAccess {
 public:
  virtual ~PrinterSettingsAccess() = default;

  // What the setting's getter hands out, in `value` (which starts empty):
  // a path getter gives its default when nothing usable is stored, a list
  // getter no entry when it fails.
  virtual HRESULT Get(SettingId setting, SettingValue& value) = 0;
  // What a list setting's getter hands out, as Get, in `entries` (never
  // null after the call): the lists as the component handed them out where
  // the access can lend them, so that a long list is not held twice. By
  // default the entries Get gives.
  virtual HRESULT GetList(SettingId setting, std::shared_ptr<const ListEntriesView>& entries);
  virtual HRESULT Set(SettingId setting, const SettingValue& value) = 0;
  virtual HRESULT SetLock(SettingId setting, bool lock) = 0;
  // The reason the locks SetLock makes from now on carry (empty: none);
  // E_INVALIDARG for a text ZEPIsStorableLockReason refuses.
  virtual HRESULT SetLockReason(const std::string& reason) = 0;
  // The own layer's lock of the setting as its working set holds it: its
  // reason ("" when none was given), or nothing when the own layer does not
  // lock it (a more authoritative level's lock is not the own layer's).
  virtual std::optional<std::string> OwnLock(SettingId setting) = 0;
  virtual HRESULT GetInfo(SettingId setting, SettingState& state) = 0;
  // Drops the user's values of the settings; an empty list means every key.
  virtual HRESULT ResetToAdminValues(const std::vector<SettingId>& settings) = 0;
  // Returns the working set to the last commit, undoing a half-done change.
  virtual HRESULT Rollback() = 0;
  // Commits and saves the working set.
  virtual HRESULT Save() = 0;

  // The repository's layers, most authoritative first, as this process read
  // them (the administration levels, then the user's own file in user mode).
  virtual std::vector<ZEPSettingLayerStatus> Layers() = 0;
  // The records of one layer's saves, newest first (`level` as in
  // ZEPSettingLayerStatus).
  virtual HRESULT History(int level, std::size_t limit,
                          std::vector<ZEPSettingFileRecord>& records) = 0;
  // Walks the history of one layer's file, its newest `limit` records
  // first (ZEPSettingRepositoryWalkHistory): each record with the keys it
  // changed and the layer after it, when they can be told.
  virtual HRESULT WalkHistory(int level, std::size_t limit,
                              const ZEPSettingHistoryVisitor& visit) = 0;
  // Makes the own layer's working set what its file held after the save
  // of `version` (ZEPSettingRepositoryRestoreVersion): *oldest is the oldest
  // version the history tells when it does not tell this one, *refusedKey
  // the key a more authoritative lock refuses.
  virtual HRESULT RestoreVersion(std::int64_t version, std::int64_t& oldest,
                                 std::string& refusedKey) = 0;
  // What the own layer's working set holds now.
  virtual ZEPSettingLayerContent OwnContent() = 0;
  // What each layer holds as this process read it, in the order of
  // Layers() (the own layer: its working set).
  virtual std::vector<ZEPSettingLayerContent> LayerContents() = 0;
  // What the last failed save was about.
  virtual ZEPSettingSaveProblem LastSaveProblem() = 0;

  // True when what the repository holds for the setting is an empty value
  // (a list's count of 0, a path's empty text). Asked only when the getter
  // hands out the setting's default: a stored empty value reads back as it,
  // and so does a value stored equal to it, which the component's
  // interfaces cannot tell apart.
  virtual bool StoresEmptyValue(SettingId setting) = 0;

  // The object that publishes the settings' changes (the component's
  // controller, ZEPSettingChangeNotification.h), or null when nothing does.
  virtual ZEPBaseUnknown* ChangePublisher() { return nullptr; }
};

}  // namespace zepprtadmin

#endif
