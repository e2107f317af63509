// The settings repository of the stand-in: a working set in memory over
// persistent, layered files.
//
// Layers. The environment, read once when the repository is made (on the
// first ZEPAcquireSettingRepository for its name), names them:
// - ZEPReferenceSettingPath: administration levels, directories separated by
//   ':', the most authoritative first (level 0, 1, ...). Each may hold a
//   read-only file of the repository, written by an administrator.
// - ZEPUserSettingPath: the user's directory and the user's own file.
// - ZEPSettingAdministrationMode=1: administration mode. The caller's own
//   layer is then level 0 (the first reference directory) instead of the
//   user's file: writes, locks, resets and saves go to level 0's file, and
//   the user's file takes no part. Any other value, or none, is user mode.
//
// Loading. When the repository is made, every level's file and the own file
// are read once; the own file's content becomes the working set and its
// rollback point. ReadAttr and WriteAttr then work on memory only, so a read
// never touches a file. A file that cannot be read (ZEPSettingStorage::Read's
// failure codes) gives an empty layer, and its code is kept as the load
// result (ZEPSettingRepositoryLoadResult): the own file's failure first, else
// the first failing level's. When the own file failed, every save to it is
// refused with that code, so a file we could not read is never overwritten.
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
// reported by GetInfo; it refuses nothing to the own layer itself.
//
// GetInfo fills: Origin and OriginLevel (ZEPSettingLevelUser for the user's
// layer, the level's number for a reference level, ZEPSettingLevelNone for a
// default), Locked and LockLevel (the most authoritative layer locking the
// key), UserModified (1 when the own layer holds a value of its own). It
// answers 0 for a value from the user's layer, ZEP_S_ADMIN_VALUE for one from
// a reference level (in administration mode, the level-0 values too) and
// ZEP_S_DEFAULT_VALUE when no layer holds one.
//
// Saving writes to the own file what changed in the working set since the
// file was last read or saved, through ZEPSettingStorage::Write, which reads
// the file again under its write transaction: changes that another process
// saved meanwhile are kept, and afterwards the working set (and the rollback
// point) take them up wherever they still held what was read before. A
// key's value and its lock are two parts, saved and taken up apart: a save
// that changed a lock writes no value, and one that changed a value writes
// no lock, so a lock and a value changed at once by two processes both land.
// The values of one setting's keys are saved together: when a value of one
// of the caller's parameter maps (its GetParamMapList()) changed, the values
// of every key of that map are written from the working set, so the last
// save wins the whole setting (a list's count and its entries never mix two
// processes' saves). Without a caller, only the changed keys are written.
// Nothing changed: nothing is written. SaveRepository(otherName)
// writes the whole working set as the file of that repository in the own
// directory, replacing what it held.
//
// Reference levels' files are opened read-only and never changed by a read;
// one that a crash left with a journal to roll back cannot be read
// (ZEP_E_REPOSITORY_READ) until its owner opens it. The own file's journal
// is rolled back when it is read.
//
// Thread safety: every operation takes the repository's lock; a save holds
// it during its transaction.
//
// fork(): a child made while another thread is inside a repository operation
// (holding the repository's or the registry's lock) may deadlock on its first
// call into the repository; fork only while no other thread uses settings,
// or have the child exec or use no settings. A child inherits the parent's
// repositories as they are, unsaved working set and rollback point included:
// its saves write the parent's pending changes too. No SQLite connection is
// ever inherited (each operation opens and closes its own).
#ifndef ZEPLayeredSettingRepository_h
#define ZEPLayeredSettingRepository_h

#include <memory>

#include "ZEPResultCodes.h"
#include "ZEPSettingRepository.h"
#include "ZEPSettingStorage.h"
#include "ZEPVN4COREExport.h"

// A layered repository over `storage`, loaded now from the environment as
// described above. ZEPAcquireSettingRepository makes these with
// ZEPMakeSQLiteSettingStorage(); tests make one over a storage of their own
// and install it (testing header). Never null.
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

// The load result of `repository` itself (one made by
// ZEPMakeLayeredSettingRepository, say), whether or not the registry holds
// it: as above, S_OK for a repository that is not a layered one.
ZEP_VN4CORE_API HRESULT ZEPSettingRepositoryLoadResultOf(const ZEPSettingRepository& repository);

#endif
