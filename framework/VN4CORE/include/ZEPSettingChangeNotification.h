// Change notification of the settings repositories: a running program learns
// that a setting changed, which setting, what of it, and why.
//
// Who is told. A subscriber (an object deriving from ZEPEventSubscriber)
// registers a callback on a setting controller, the publisher:
//
//   subscriber->AddCallback(controller, ZEPSettingChangedEvent,
//                           static_cast<ZEPEventCallback>(&MySubscriber::OnChange), myData);
//
// `controller` may be the controller itself or any interface pointer on it
// (a ZEPISysSettingController, say): the object that does the work
// (GetImpl()) is the publisher. AddSubscription(IID_ZEPISysSettingController,
// ...) (or by the name "ZEPISysSettingController") is told of every setting
// controller's changes. A callback is called once per changed setting of its
// publisher, as
//
//   (subscriber->*callback)(publisher, const_cast<ZEPSettingChangeEvent*>(&event))
//
// with `publisher` the controller, and `data` pointing to a
// ZEPSettingChangeEvent, valid during the call only, whose `clientData` is
// the data given to AddCallback. The setting is named by the controller's
// parameter maps (the component's setting names, "PrinterDirectories"); a
// controller that handed over no parameter map is told of each changed key
// by the key's name.
//
// What is told. A setting changes when what its getters answer or what
// GetInfo says of it changes: its value (whether stored or not), its lock
// (whether locked, and by which layer) or its origin (the layer its value
// comes from, and whether that layer is served from the user's copy of it).
// A newer version of the same layer with the same value is no change.
// The causes:
// - this process committed (Commit, on any controller over the repository;
//   also when the save that Commit(1) asks for fails: the working set is
//   the rollback point from then on);
// - another process saved the user's own file (also one that could not be
//   read when it was loaded and can be read now: it is taken up, and saves
//   go to it from then on);
// - an administration level was published anew, appeared where none was,
//   could no longer be read (its file or its share went away: its copy
//   serves, or nothing), or could be read again.
// What another process saved is taken up at once: the getters answer the
// new values before the callback is called, and this process's own unsaved
// changes are kept (a key this process changed and did not save keeps its
// value; what it did not change takes up the file's).
//
// When it is told. Nothing is delivered behind the program's back: the
// changes wait until a thread calls ZEPDispatchSettingChanges, and the
// callbacks run in that thread, in that call. A main loop watches the
// descriptor of ZEPSettingChangeDescriptor for reading and dispatches when
// it is readable. Changes that come in quick succession (a burst of saves,
// a commit and a publish) are told as one event per setting. The library
// starts no thread for this: the descriptor is an epoll descriptor over an
// inotify descriptor (the repositories' directories: the user's, every
// level's, or the nearest existing parent of one that does not exist yet)
// and two timers. Changes that a network file system (NFS, SMB, FUSE mounts
// such as sshfs) makes on other machines raise no inotify event: the files
// of repositories on such file systems are looked at (stat, then read only
// when they changed, or changed less than a second before they were last
// read, for file systems that keep whole seconds) every
// ZEPSettingPollInterval milliseconds (below). What stat answers there may
// come from the file system's attribute cache (NFS's actimeo, sshfs's
// dcache_timeout, 20 s by default): a change is seen within the interval
// after that cache lets it through.
//
// Every operation here is safe to call from several threads; dispatches run
// one at a time. A callback may add and remove callbacks (its own among
// them), and may commit or save; what that changes is told in the next
// dispatch. A callback that dispatches again gets S_FALSE at once.
// Callbacks must not throw: an exception a callback lets out is caught,
// dropped, and the dispatch goes on. A child made by fork() (without exec)
// shares its parent's descriptors and is told nothing: its descriptor and
// dispatch answer E_FAIL.
//
// Use with Qt (a QSocketNotifier on the main thread):
//
//   int fd = -1;
//   if (ZEPSettingChangeDescriptor(&fd) == S_OK) {
//     auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
//     QObject::connect(notifier, &QSocketNotifier::activated, this,
//                      [] { ZEPDispatchSettingChanges(); });
//   }
//
// With poll():
//
//   int fd = -1;
//   if (ZEPSettingChangeDescriptor(&fd) != S_OK) return;
//   for (;;) {
//     pollfd ready = {fd, POLLIN, 0};
//     if (poll(&ready, 1, -1) > 0) ZEPDispatchSettingChanges();
//   }
//
// With GLib: g_unix_fd_add(fd, G_IO_IN, callback that dispatches, nullptr).
#ifndef ZEPSettingChangeNotification_h
#define ZEPSettingChangeNotification_h

#include "ZEPResultCodes.h"
#include "ZEPSettingInfo.h"
#include "ZEPVN4COREExport.h"

// The event name to give AddCallback and RemoveCallback: "ZEPSettingChanged".
extern "C" ZEP_VN4CORE_API const char ZEPSettingChangedEvent[];

// What of a setting changed (ZEPSettingChangeEvent::changed, bits).
enum : unsigned int {
  ZEPSettingChangedValue = 1u,   // what the getters answer
  ZEPSettingChangedLock = 2u,    // whether it is locked, or by which layer
  ZEPSettingChangedOrigin = 4u,  // the layer the value comes from, or its copy
};

// Why it changed.
enum ZEPSettingChangeCause {
  ZEPSettingChangeOwnCommit = 0,         // this process's Commit
  ZEPSettingChangeUserFileSaved = 1,     // another process saved the user's own file
  ZEPSettingChangeLevelPublished = 2,    // a new version of an administration level
  ZEPSettingChangeLevelAppeared = 3,     // a level's file appeared where there was none
  ZEPSettingChangeLevelUnavailable = 4,  // a level's file or its directory (share) went away,
                                         // or cannot be read: its copy serves, or nothing
  ZEPSettingChangeLevelAvailable = 5,    // such a level can be read again (in administration
                                         // mode also the administrator's own level that
                                         // could not be read at load)
};

// What GetInfo says of a setting (of its first key), and whether the layer
// its value comes from is served from the user's copy of that level.
struct ZEPSettingChangeState {
  ZEPSettingOrigin origin;  // default, an administration level, the user's own layer
  int originLevel;          // the level the value comes from: 0, 1, ..., ZEPSettingLevelUser,
                            // or ZEPSettingLevelNone for a default
  int fromCopy;             // 1 when that level is served from the user's copy of it
  int locked;               // 1 when a layer locks it
  int lockLevel;            // the most authoritative locking layer, or ZEPSettingLevelNone
};

// One changed setting, as a callback receives it (through its `data`).
struct ZEPSettingChangeEvent {
  const char* repository;  // the repository's name ("Printers")
  const char* setting;     // the setting's name ("PrinterDirectories"), or a key's
  unsigned int changed;    // ZEPSettingChanged... bits, never 0
  // The cause of the last change told in this event, and the bit
  // (1u << cause) of every cause of the changes it joins.
  ZEPSettingChangeCause cause;
  unsigned int causes;
  // The layer the last change came from: 0, 1, ... for an administration
  // level, ZEPSettingLevelUser for the user's own file (and for this
  // process's commits in user mode; level 0 in administration mode), and
  // the version of that layer as it is read now (0: none recorded).
  int level;
  long long version;
  ZEPSettingChangeState before;  // as last told (or as loaded)
  ZEPSettingChangeState after;   // as GetInfo says now
  void* clientData;              // the data given to AddCallback or AddSubscription
};

// The descriptor a main loop watches for reading: readable when changes may
// be ready to dispatch. The same descriptor for the whole process, valid
// until it ends; the caller must not read, close or change it. Asking for it
// starts watching the repository of every setting controller the process has
// made, and of every one made later (the first dispatch reads their files
// once more, and tells what changed since they were loaded). S_OK and *descriptor set; E_POINTER
// for a null `descriptor`; E_FAIL when the system refuses a descriptor (the limit of open files or
// of inotify instances reached), with *descriptor set to -1.
extern "C" ZEP_VN4CORE_API HRESULT ZEPSettingChangeDescriptor(int* descriptor);

// Reads what is ready, without waiting: takes up what changed on disk into
// the repositories and calls the callbacks of every changed setting, in this
// thread, before it returns. S_OK when at least one callback was called;
// S_FALSE when nothing was ready (also when called from inside a callback,
// or while another thread dispatches: that dispatch delivers); E_FAIL when
// the descriptor cannot be made (as above). A layer that cannot be read is
// no failure of the dispatch: the repository serves it as at load (its copy,
// or nothing), and its settings' events say so.
extern "C" ZEP_VN4CORE_API HRESULT ZEPDispatchSettingChanges(void);

// How often, in milliseconds, the files of repositories on network file
// systems are looked at: from ZEPSettingPollInterval when the descriptor is
// made (a whole number from 10 to 86400000), else 2000. A value outside that
// range in the variable is ignored (the default holds). The call sets it
// from now on: E_INVALIDARG outside that range, and nothing changes.
extern "C" ZEP_VN4CORE_API HRESULT ZEPSetSettingPollInterval(unsigned int milliseconds);
extern "C" ZEP_VN4CORE_API unsigned int ZEPSettingPollInterval(void);

#endif
