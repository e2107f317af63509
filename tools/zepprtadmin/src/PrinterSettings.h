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
#include <string>
#include <vector>

#include "SettingNames.h"
#include "ZEPBaseUnknown.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPResultCodes.h"

namespace zepprtadmin {

inline constexpr const char* kStateProtect = ZEPPrtStateWordProtect;
inline constexpr const char* kStateFree = ZEPPrtStateWordFree;

struct PrinterDirectory {
  std::string path;
  std::string state;  // kStateProtect or kStateFree
  bool operator==(const PrinterDirectory&) const = default;
};

struct PrinterGroup {
  std::string name;
  std::string printers;  // opaque: the component never splits it
  bool operator==(const PrinterGroup&) const = default;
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

  virtual HRESULT GetDirectories(std::vector<PrinterDirectory>& directories) = 0;
  virtual HRESULT SetDirectories(const std::vector<PrinterDirectory>& directories) = 0;
  // `setting` is NewPrinterDirectory or DriverConfigurationPath. The getter
  // hands the component's default out when nothing usable is stored.
  virtual HRESULT GetPath(SettingId setting, std::string& value) = 0;
  virtual HRESULT SetPath(SettingId setting, const std::string& value) = 0;
  virtual HRESULT GetGroups(std::vector<PrinterGroup>& groups) = 0;
  virtual HRESULT SetGroups(const std::vector<PrinterGroup>& groups) = 0;
  virtual HRESULT SetLock(SettingId setting, bool lock) = 0;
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
  // What the last failed save was about.
  virtual ZEPSettingSaveProblem LastSaveProblem() = 0;

  // True when what the repository holds for the setting is an empty value:
  // a list's count of 0 or a path's empty text. The component reads such a
  // list of directories, or such a path, back as its default, so this is
  // how a stored empty value is told from the default it reads as.
  virtual bool StoresEmptyValue(SettingId setting) = 0;
  // The directories the component would hand out for an empty list: the
  // default entries, had by storing an empty list in the working set and
  // rolling it back. Not what the component hands out while nothing is
  // stored (no list), so the tool's reports never show them as a value.
  // Fails (with `directories` empty) when they cannot be had, as while a
  // level locks the setting or cannot be read.
  virtual HRESULT DefaultDirectories(std::vector<PrinterDirectory>& directories) = 0;

  // The object that publishes the settings' changes (the component's
  // controller, ZEPSettingChangeNotification.h), or null when nothing does.
  virtual ZEPBaseUnknown* ChangePublisher() { return nullptr; }
};

}  // namespace zepprtadmin

#endif
