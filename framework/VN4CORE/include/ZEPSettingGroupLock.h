// ZEPSettingGroupLock: one lock per repository name in the process, over a
// group of calls on its working set that must not interleave with another
// thread's.
//
// Every repository call is safe alone, but a setting kept under several
// keys (a list: its count and two arrays) is read or written with several
// calls, and an edit of it (read the list, change one entry, write it back)
// with more: another thread's write landing between them is lost, or mixed
// in. A controller holds this lock around each such group of its own calls,
// and a client that composes a controller's operations into one edit (an
// automation "add one directory") holds it from its read to its write, so
// both are one step for every other holder.
//
// The lock is recursive: a holder may call operations that take it again.
// A thread holding it may call into the repository (whose own lock is taken
// inside each call, never the other way round). Never destroyed: a client
// may still hold it while the process exits.
//
//   {
//     const ZEPSettingGroupLock lock(controller->GetRepositoryName());
//     ... read the list, change it, write it back ...
//   }
#ifndef ZEPSettingGroupLock_h
#define ZEPSettingGroupLock_h

#include "ZEPVN4COREExport.h"

class ZEP_VN4CORE_API ZEPSettingGroupLock {
 public:
  // Waits for the lock of the repository `repositoryName` (null: "") and
  // holds it until destroyed.
  explicit ZEPSettingGroupLock(const char* repositoryName);
  ~ZEPSettingGroupLock();
  ZEPSettingGroupLock(const ZEPSettingGroupLock&) = delete;
  ZEPSettingGroupLock& operator=(const ZEPSettingGroupLock&) = delete;

 private:
  void* _mutex;  // the repository name's std::recursive_mutex
};

#endif
