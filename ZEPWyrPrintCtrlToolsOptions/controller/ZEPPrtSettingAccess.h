// ZEPPrtSettingAccess: what the controller's settings share, over the
// repository calls that ZEPPrtPrintersSettingCtrl inherits from its base
// class: the "Version" mark, reading and writing the one-string settings and
// the list settings (a count and two parallel string arrays, written so that
// a write that fails leaves the setting as it was), locking a setting's keys
// and describing a setting.
//
// Made on the controller for one operation, by the operation itself:
//
//   return ZEPPrtSettingAccess(*this).LockKeys(ZEPPrtPrinterGroupsKeys + 1, lock);
//
// The controller befriends it, so that none of this is declared in the
// installed header; it takes no lock of its own (the callers hold the
// controller's settings lock, ZEPPrtSettingsLock.h, where a list needs it).
#ifndef ZEPPrtSettingAccess_h
#define ZEPPrtSettingAccess_h

#include "ZEPListValZEPUnicodeString.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPSettingInfo.h"
#include "ZEPUnicodeString.h"

class ZEPSettingSavepoint;
class ZEPStringArray;

class ZEPPrtSettingAccess {
 public:
  explicit ZEPPrtSettingAccess(ZEPPrtPrintersSettingCtrl& controller) : _controller(controller) {}
  ZEPPrtSettingAccess(const ZEPPrtSettingAccess&) = delete;
  ZEPPrtSettingAccess& operator=(const ZEPPrtSettingAccess&) = delete;

  // The "Version" mark: false when a stored value below 1 forbids reading.
  bool IsVersionReadable();
  // Stores "Version" = 1; the result is not looked at.
  void MarkVersion();
  // Reads `count` strings of `key` into fresh temporaries; true when exactly
  // `count` were read.
  bool ReadStringArray(const char* key, long count, ZEPStringArray& values);
  // Reads `count` strings of `key` straight into the entries of `list`,
  // which then holds `count` entries, handing the repository their
  // addresses in `entries` (room for `count`); true when exactly `count`
  // were read.
  bool ReadStringList(const char* key, long count, ZEPUnicodeString** entries,
                      ZEPListValZEPUnicodeString& list);
  // Locks (lock not 0) or unlocks every key of a null-ended key list:
  // 0 when every key answered 0, else 0x80004005. Every key is tried.
  long LockKeys(char** keys, unsigned char lock);

  // The list settings (printer directories, printer groups), given by their
  // key-table entry: the name, the count key, then the two array keys.
  // Makes the stored form of entry `index` (from 1) of a list; null when it
  // cannot be allocated.
  typedef ZEPUnicodeString* (*EntryFunction)(const ZEPListValZEPUnicodeString& list, int index);
  // Writes `count` entries: the count, then copies of `first` and the
  // entries `makeSecondEntry` makes of `second`; for a count of 0, the count
  // and one placeholder under each array key. 0 when every write was
  // stored; otherwise 0x80004005, and the three keys hold again what the
  // user's own layer held for them (a savepoint of the base class), also
  // when a framework call throws.
  long WriteListSetting(char** setting, int count, const ZEPListValZEPUnicodeString& first,
                        const ZEPListValZEPUnicodeString& second, EntryFunction makeSecondEntry,
                        const char* firstPlaceholder, const char* secondPlaceholder);
  // What ReadListSetting found: a failure (both lists emptied), a count of 0
  // or less with its placeholders (both lists empty), or the stored lists.
  enum class ListRead { Failed, Empty, Filled };
  // Turns a stored entry of a list's second array into its returned form,
  // in place; false for an entry no reader knows.
  typedef bool (*ReturnFunction)(ZEPUnicodeString& entry);
  // Reads a list setting: "Version", the count, then both arrays (the
  // second even when the first failed), or for a count of 0 or less their
  // placeholders, which are discarded. The second array's entries are
  // returned as `returnSecond` makes them, or as stored when it is null.
  ListRead ReadListSetting(char** setting, ZEPListValZEPUnicodeString& first,
                           ZEPListValZEPUnicodeString& second, ReturnFunction returnSecond);

  // The one-string settings (new printer directory, driver configuration
  // path), given by their key-table entry: the name, then the key.
  // One of the controller's default-path operations.
  typedef void (ZEPPrtPrintersSettingCtrl::*DefaultPathFunction)(ZEPUnicodeString&);
  // Reads the key into `value` (kept as it was when nothing is read) and,
  // when `value` is then empty, gives it the default, unless "Version"
  // forbids reading. 0 when the key was read, else 0x80004005.
  long ReadStringSetting(char** setting, ZEPUnicodeString& value, DefaultPathFunction giveDefault);
  // Stores "Version" = 1, then a copy of `value` under the key.
  long WriteStringSetting(char** setting, const ZEPUnicodeString& value);
  // Describes a setting by its first key and, on a record and a result that
  // is not a failure, binds the setting's own information and lock
  // operations, the single controller and the setting's name.
  long DescribeSetting(char** setting, ZEPSettingInfo* info, ZEPSettingInfo::InfoFunction describe,
                       ZEPSettingInfo::LockFunction lock);

 private:
  // The controller's repository calls, which its base class keeps protected.
  long ReadAttr(const char* key, int* values, long count) {
    return _controller.ReadAttr(key, values, count);
  }
  long ReadAttr(const char* key, ZEPUnicodeString** values, long count) {
    return _controller.ReadAttr(key, values, count);
  }
  long ReadAttr(const char* key, ZEPUnicodeString* value) {
    return _controller.ReadAttr(key, value);
  }
  long WriteAttr(const char* key, int* values, long count) {
    return _controller.WriteAttr(key, values, count);
  }
  long WriteAttr(const char* key, ZEPUnicodeString** values, long count) {
    return _controller.WriteAttr(key, values, count);
  }
  long WriteAttr(const char* key, ZEPUnicodeString* value) {
    return _controller.WriteAttr(key, value);
  }
  long Lock(const char* key) { return _controller.Lock(key); }
  long Unlock(const char* key) { return _controller.Unlock(key); }
  long GetInfo(const char* key, ZEPSettingInfo* info, int flags) {
    return _controller.GetInfo(key, info, flags);
  }
  HRESULT SetSavepoint(char** keys, int count, ZEPSettingSavepoint* savepoint) {
    return _controller.SetSavepoint(keys, count, savepoint);
  }
  HRESULT RestoreSavepoint(ZEPSettingSavepoint* savepoint) {
    return _controller.RestoreSavepoint(savepoint);
  }

  ZEPPrtPrintersSettingCtrl& _controller;
};

#endif
