// The settings repository of the stand-in: a working set in memory over
// persistent, layered files.
//
// Layers. The environment, read once when the repository is made (on the
// first ZEPAcquireSettingRepository for its name), names them:
// - ZEPReferenceSettingPath: administration levels, directories separated by
//   ':', the most authoritative first (level 0, 1, ...). Each may hold a file
//   of the repository, published by an administrator and read by every user
//   (directories 0755, files 0644).
// - The user's directory (ZEPUserSettingDirectory in ZEPEnvironment.h:
//   ZEPUserSettingPath, else $XDG_CONFIG_HOME/zep, else ~/.config/zep) and
//   the user's own file in it (owner-only: 0700, 0600).
// - ZEPSettingAdministrationMode: "1" is administration mode. The caller's
//   own layer is then an administration level instead of the user's file:
//   level 0 (the first reference directory), or the level
//   ZEPSettingAdministrationLevel names (a number, from 0). Writes, locks,
//   resets and saves go to that level, whose every save publishes it whole
//   (ZEPSettingStorage::Publish), and the user's file takes no part. The
//   levels before it are more authoritative: their locks refuse its writes
//   as they refuse a user's. "0" (or unset, or empty) is user mode.
//   Anything else loads as user mode but is a load failure,
//   ZEP_E_BAD_ADMINISTRATION_MODE: nothing is ever saved then, so a typo
//   never writes the user's file in place of the administrator's.
//   Administration mode without a reference directory is the load failure
//   ZEP_E_NO_ADMINISTRATION_DIRECTORY, with a level that is not one of the
//   directories ZEP_E_BAD_ADMINISTRATION_LEVEL.
// - ZEPLevelUnavailable: what a level that cannot be read and has no copy
//   does to the own layer: "closed" (the default) refuses its writes, locks
//   and saves, as that level's locks cannot be checked; "open" lets them
//   through (the settings that no level read locks can change; the
//   answers still say that the level was left out). One word per level,
//   ':'-separated, level 0 first; the last word stands for the levels after
//   it. Anything but "open" is "closed".
//
// Loading. When the repository is made, every level and the own file are
// read once; the own file's content becomes the working set and its
// rollback point. ReadAttr and WriteAttr then work on memory only, so a read
// never touches a file. Each level is read as a snapshot of its file
// (ZEPSettingStorage::ReadLevel), needing no lock and no right to write; in
// user mode the last level file read whole is kept as the user's copy (in
// $XDG_CACHE_HOME/zep/levels, else ~/.cache/zep/levels), and a level whose
// file cannot be read (missing, unreadable, damaged, its directory gone) is
// served from that copy. ZEPSettingRepositoryLayers tells, per layer, what
// was read: the file, its copy, nothing (the level holds nothing), or
// nothing although it should hold something (Unavailable: no copy). While a
// level above the own layer is Unavailable, its locks cannot be checked:
// writes and locks of the own layer are refused (WriteAttr answers 0, Lock
// and Unlock ZEP_E_LEVEL_UNAVAILABLE) and so are saves, unless that level
// fails open (ZEPLevelUnavailable). A level whose file holds an older
// version than the user's copy (an old file put in its place) is served
// from the copy (ZEP_E_LEVEL_OLDER_THAN_COPY): a level's versions only grow.
// The own file that cannot be read (ZEPSettingStorage::Read's failure
// codes) gives an empty layer, and its code is kept as the load result
// (ZEPSettingRepositoryLoadResult), as are the environment's faults above:
// every save is then refused with that code, so a file we could not read is
// never overwritten. Once the change notification (ZEPSettingChangeNotification.h)
// listens, such a file is read again when it changes: when it can be read
// (or is gone), it is taken up as another process's save is, keeping this
// process's unsaved changes, the load result becomes S_OK and saves go to
// it from then on. Levels never fail the load: ZEPSettingRepositoryLayers
// tells their problems.
// A repository name that is not a plain name (empty, ".", "..", holding '/'
// or a control character, longer than 200 bytes) loads nothing and gives
// ZEP_E_BAD_REPOSITORY_NAME; it then works in memory only.
//
// Values. A key's value is the own layer's, unless a level more
// authoritative than the own layer locked the key; then the most
// authoritative locking level's value holds (or, when that level has none,
// the most authoritative level's that has one) and the own layer's writes,
// locks and unlocks of the key are refused (WriteAttr answers 0, Lock and
// Unlock E_ACCESSDENIED). Without an own value the most authoritative level
// that has one supplies it. A lock in the own layer is kept, saved and
// reported by GetInfo; it refuses nothing to the own layer itself. A lock
// carries the reason set for the process's locks when it was made
// (ZEPSettingRepositorySetLockReason), kept and published with it.
//
// GetInfo fills: Origin and OriginLevel (ZEPSettingLevelUser for the user's
// layer, the level's number for a reference level, ZEPSettingLevelNone for a
// default), Locked and LockLevel (the most authoritative layer locking the
// key), UserModified (1 when the user's own layer holds a value of its own;
// always 0 in administration mode, where the own layer is level 0),
// LevelLeftOut (the most authoritative level that could not be read and has
// no copy: the answer is made without its value and its lock), LockReason
// (the locking layer's reason for its lock). It
// answers 0 for a value from the user's layer, ZEP_S_ADMIN_VALUE for one from
// a reference level (in administration mode, the level-0 values too) and
// ZEP_S_DEFAULT_VALUE when no layer holds one.
//
// Saving writes to the own layer what changed in the working set since it
// was last read or saved, through ZEPSettingStorage::Write (the user's file,
// changed in place) or ZEPSettingStorage::Publish (level 0 in administration
// mode, replaced whole), each of which reads the file again: changes that
// another process saved meanwhile are kept, and afterwards the working set
// (and the rollback point) take them up wherever they still held what was
// read before. A key's value and its lock are two parts, saved and taken up
// apart: a save that changed a lock writes no value, and one that changed a
// value writes no lock, so a lock and a value changed at once by two
// processes both land. The values of one setting's keys are saved together:
// when a value of one of the caller's parameter maps (its GetParamMapList())
// changed, the values of every key of that map are written from the working
// set, so the last save wins the whole setting (a list's count and its
// entries never mix two processes' saves). Without a caller, only the
// changed keys are written. Nothing changed: nothing is written.
// SaveRepository(otherName) writes the whole working set as the file of that
// repository in the own directory, replacing what it held. Every save is
// recorded in the file (ZEPSettingFileRecord): ZEPSettingRepositoryHistory
// reads the records back. A save that fails leaves what it is about for a
// message (ZEPSettingRepositoryLastSaveProblem).
//
// Thread safety: every operation takes the repository's lock; a save holds
// it during its transaction.
//
// fork(): a child made while another thread is inside a repository operation
// (holding the repository's or the registry's lock) may deadlock on its first
// call into the repository; fork only while no other thread uses settings,
// or have the child exec or use no settings. A child inherits the parent's
// repositories as they are, unsaved working set and rollback point included:
// its saves write the parent's pending changes too. No open file of the
// storage is ever inherited (each operation opens and closes its own).
#ifndef ZEPLayeredSettingRepository_h
#define ZEPLayeredSettingRepository_h

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZEPResultCodes.h"
#include "ZEPSettingInfo.h"
#include "ZEPSettingRepository.h"
#include "ZEPSettingStorage.h"
#include "ZEPVN4COREExport.h"

// A layered repository over `storage` (null: a storage over the stand-in's
// own backend, as ZEPAcquireSettingRepository makes them), loaded now from
// the environment as described above. Tests make one over a storage with a
// backend of their own beneath it and install it (testing header). Never
// null.
ZEP_VN4CORE_API std::shared_ptr<ZEPSettingRepository> ZEPMakeLayeredSettingRepository(
    const char* repositoryName, std::shared_ptr<ZEPSettingStorage> storage);

// The load result of the repository of that name (acquiring it if no
// controller did yet): S_OK when every file was read or absent, else the
// failure code kept at load. S_OK for a repository that is not a layered one.
extern "C" ZEP_VN4CORE_API HRESULT ZEPSettingRepositoryLoadResult(const char* repositoryName);

// The file the load result of the repository of that name is about (see
// ZEPSettingStorage::FailedFile): the file whose read gave the failure, or
// the link or special file refused in its place or beside it. Empty when
// every file was read or absent, or the repository is not a layered one.
ZEP_VN4CORE_API std::string ZEPSettingRepositoryLoadFailureFile(const char* repositoryName);

// One layer of a repository as this process loaded it.
struct ZEPSettingLayerStatus {
  int level = ZEPSettingLevelUser;  // 0, 1, ...: an administration level; or the user's own file
  bool own = false;                 // the caller's own layer: where writes and saves go
  std::string directory;            // empty when the own layer has no directory
  // What was read: the level's file (or the user's), its copy, nothing (the
  // file does not exist: the layer holds nothing) or nothing although it
  // should hold something (Unavailable).
  ZEPSettingLevelSource source = ZEPSettingLevelSource::Absent;
  std::string file;  // the file read, or that would be read
  // The last save recorded in what was read (version 0: none): its facts,
  // without the values it changed (`changes` is empty; valuesKept tells
  // whether the file keeps them, for the history to read).
  ZEPSettingFileRecord record;
  HRESULT problem = S_OK;   // Copy, Unavailable: why the layer's file was not read
  std::string problemFile;  // ... and the file or directory that is about
  std::string copiedAt;     // Copy: when the copy was made (UTC)
  // Why no copy of the level is read or kept: the copies directory is not
  // the user's alone (ZEPSettingLevelRead::copiesProblem). Empty otherwise.
  std::string copiesProblem;
  bool provenWhole = false;  // File: the bytes read are one publish, as its record names
  // Copy served because the level's file is of an older version than the
  // copy (problem ZEP_E_LEVEL_OLDER_THAN_COPY): the version the file is at.
  std::int64_t refusedVersion = 0;
  // Unavailable: the own layer may change all the same (ZEPLevelUnavailable
  // is "open" for this level).
  bool failsOpen = false;
};

// The layers of the repository of that name (acquiring it if no controller
// did yet), the most authoritative first: the administration levels, then
// the user's own file (in user mode). Empty for a repository that is not a
// layered one.
ZEP_VN4CORE_API std::vector<ZEPSettingLayerStatus> ZEPSettingRepositoryLayers(
    const char* repositoryName);
// The same of `repository` itself, whether or not the registry holds it.
ZEP_VN4CORE_API std::vector<ZEPSettingLayerStatus> ZEPSettingRepositoryLayersOf(
    const ZEPSettingRepository& repository);

// The records of the saves of one layer's file (`level`: a level's number,
// or ZEPSettingLevelUser for the user's own file), newest first, at most
// `limit`, read from the file now. S_OK; S_FALSE when the file does not
// exist; E_INVALIDARG for a layer the repository does not have; the storage's
// read failures.
ZEP_VN4CORE_API HRESULT ZEPSettingRepositoryHistory(const char* repositoryName, int level,
                                                    std::size_t limit,
                                                    std::vector<ZEPSettingFileRecord>* records);

// Walks the history of one layer's file (`level` as for
// ZEPSettingRepositoryHistory), its newest `limit` records back from what
// it holds now, read in one read of it (a level's file read as a snapshot,
// never its copy): see ZEPSettingHistoryVisitor. S_OK; S_FALSE (nothing
// visited) when the file does not exist; E_INVALIDARG for a layer the
// repository does not have; the storage's read failures.
ZEP_VN4CORE_API HRESULT ZEPSettingRepositoryWalkHistory(const char* repositoryName, int level,
                                                        std::size_t limit,
                                                        const ZEPSettingHistoryVisitor& visit);

// Makes the own layer's working set what its file held after the save of
// `version` (values, locks and their reasons), told from the file's history:
// changes of the working set, to be committed and saved as any other (a
// save of an administration level publishes them as a new version).
// Nothing changes on failure. E_INVALIDARG for a version below 1;
// ZEP_E_HISTORY_NOT_KEPT when the history does not tell that version (too
// old, or not one of its records), with *oldest the oldest it tells (0:
// none); E_ACCESSDENIED when a more authoritative level locks a key it
// would change, named in *refusedKey; ZEP_E_LEVEL_UNAVAILABLE while a level
// above blocks the own layer; the load failure; the storage's read failures.
ZEP_VN4CORE_API HRESULT ZEPSettingRepositoryRestoreVersion(const char* repositoryName,
                                                           std::int64_t version,
                                                           std::int64_t* oldest,
                                                           std::string* refusedKey);

// The reason the locks this process makes from now on carry (ZEPSettingInfo
// reports it with the lock); empty for none. E_INVALIDARG, and the reason
// stays as it was, for a text ZEPIsStorableLockReason refuses.
ZEP_VN4CORE_API HRESULT ZEPSettingRepositorySetLockReason(const char* repositoryName,
                                                          const char* reason);

// What each layer holds as this process read it, in the order of
// ZEPSettingRepositoryLayers (the own layer: its working set).
ZEP_VN4CORE_API std::vector<ZEPSettingLayerContent> ZEPSettingRepositoryLayerContents(
    const char* repositoryName);

// What this process sees, key by key: the value its reads answer, and the
// lock that holds the key (a level's; in administration mode the own
// level's too) with its reason.
ZEP_VN4CORE_API ZEPSettingLayerContent
ZEPSettingRepositoryEffectiveContent(const char* repositoryName);

// What the administration levels publish now, as a user with no settings of
// their own would see it: each level's file read again (no copy serves),
// resolved as this process resolves its layers. *levels tells what was read
// of each (a level that could not be read takes no part). S_OK, or the
// first level's read failure.
ZEP_VN4CORE_API HRESULT
ZEPSettingRepositoryPublishedContent(const char* repositoryName, ZEPSettingLayerContent* content,
                                     std::vector<ZEPSettingLayerStatus>* levels);

// What the last save of the repository that failed was about: its code, the
// file or directory it is about, and more when there is more to say (the
// holder a lock file names). A code of S_OK when no save failed.
struct ZEPSettingSaveProblem {
  HRESULT code = S_OK;
  std::string file;
  std::string detail;
  // A publish that failed and could not remove its own lock file again
  // (its share stopped answering, say): that lock file, left in place.
  std::string lockLeft;
  // After a publish that succeeded (code S_OK): what it warns of (a level
  // directory that shows modes letting others replace the level, on a file
  // system whose modes the server decides), with `file` the level's
  // directory. Empty otherwise.
  std::string warning;
};
ZEP_VN4CORE_API ZEPSettingSaveProblem
ZEPSettingRepositoryLastSaveProblem(const char* repositoryName);

// The load result of `repository` itself (one made by
// ZEPMakeLayeredSettingRepository, say), whether or not the registry holds
// it: as above, S_OK for a repository that is not a layered one.
ZEP_VN4CORE_API HRESULT ZEPSettingRepositoryLoadResultOf(const ZEPSettingRepository& repository);

#endif
