// ZEPPrtSettingsLock: the controller's one lock over its groups of repository
// calls.
//
// A list setting is a count and two arrays under three keys, read and
// written with several repository calls; each call is safe alone, but
// another thread's write or save landing between them would let a reader
// take the count of one write with the entries of another, or a save store
// a list half written. The list settings' getters, setters and locks, and
// Commit, Rollback, ResetToAdminValues and SaveRepository, each hold this
// lock for all their calls, so that every list is read, written and saved
// whole. It is recursive, so that an operation holding it may call another
// that takes it. It is the framework's lock of the repository
// (ZEPSettingGroupLock), so that a client editing a list through several of
// the controller's operations (the automation library's "add one
// directory") holds the same lock from its read to its write.
#ifndef ZEPPrtSettingsLock_h
#define ZEPPrtSettingsLock_h

#include "ZEPSettingGroupLock.h"

class ZEPPrtSettingsLock {
 public:
  ZEPPrtSettingsLock();
  ~ZEPPrtSettingsLock();
  ZEPPrtSettingsLock(const ZEPPrtSettingsLock&) = delete;
  ZEPPrtSettingsLock& operator=(const ZEPPrtSettingsLock&) = delete;

 private:
  ZEPSettingGroupLock _held;
};

#endif
