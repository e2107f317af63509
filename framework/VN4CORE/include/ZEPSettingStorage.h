// ZEPSettingStorage: where a settings repository's layers are kept on disk,
// and the rules that keep them safe whatever their files look like inside.
//
// The layered repository (ZEPLayeredSettingRepository.h) reads and writes its
// layers only through a storage. A storage is one class over a backend
// (ZEPSettingBackend.h), which gives it the format: bytes in, bytes out, and
// the transaction of the user's own file. Everything below holds for every
// backend. Tests put a backend of their own beneath it (to make a write fail
// as an unwritable directory or a full disk would, which running as root
// does not allow for real).
//
// A repository `name` in a `directory` is one file, named by the backend
// (FilePath). Two ways of keeping a file:
// - Changed in place (the user's own file): every change is one
//   transaction of the backend's, which lands whole or not at all, also
//   when the process is killed or the machine stops at any moment.
// - Published (an administration level): the file is only ever replaced
//   whole. Under a lock file ("<file>.lock", created exclusively, naming its
//   holder), the new content is written to "<file>.new", synced, renamed over
//   the file, and the directory synced. Before the rename, a publish record
//   ("<file>.published", storage/ZEPLevelPublishRecord.h) is put in place
//   the same way, naming the new file and the one it replaces by size and
//   SHA-256. A reader, wherever it reads from, needs no lock and no right
//   to write: it reads the file's bytes once and works on that snapshot,
//   once the bytes prove to be one of the files the record names (a
//   network file system may serve a mix of the replaced file and the new
//   one while a publish renames). A level without a record (published by
//   an older version) is read as it is.
// Directories and files of the user's own layer are made owner-only (0700,
// 0600); those of administration levels readable by every user (0755,
// 0644).
//
// Every operation opens what it needs and closes it before returning, so
// nothing ever outlives a fork() (but for a level read given up on because
// its file system did not answer, whose thread keeps its descriptor until
// the file system answers or the process ends). Every operation is safe to
// call from several threads and several processes at once.
#ifndef ZEPSettingStorage_h
#define ZEPSettingStorage_h

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZEPResultCodes.h"
#include "ZEPSettingBackend.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPVN4COREExport.h"

// One key a save changed, whole: its entry before and after the save
// (none: the layer did not hold the key).
struct ZEPSettingKeyHistory {
  std::string key;
  std::optional<ZEPSettingEntry> before;
  std::optional<ZEPSettingEntry> after;

  bool operator==(const ZEPSettingKeyHistory& other) const = default;
};

// A walk of a file's history, from its content back: called once per
// record, newest first, with the record; the keys it changed, whole (null
// when they cannot be told: the record keeps no values, or what it kept
// does not match what the layer held after it); and the layer's content
// after that save (null when it cannot be told: past a record whose changes
// cannot be told). Answers false to end the walk.
typedef std::function<bool(const ZEPSettingFileRecord& record,
                           const std::vector<ZEPSettingKeyHistory>* changes,
                           const ZEPSettingLayerContent* after)>
    ZEPSettingHistoryVisitor;

// Where the content of an administration level came from (ReadLevel).
enum class ZEPSettingLevelSource {
  File,         // the level's own file
  Absent,       // no file: the level holds nothing (and no copy was kept)
  Copy,         // the level's file could not be read; the last copy read whole serves
  Unavailable,  // the level's file could not be read and there is no copy
};

struct ZEPSettingLevelRead {
  ZEPSettingLevelSource source = ZEPSettingLevelSource::Absent;
  std::string file;             // what was read: the level's file, or its copy
  ZEPSettingFileRecord record;  // the last save recorded in what was read
  // Copy and Unavailable: why the level's own file was not read, and the
  // file that is about (the level's file, or a link or special file in its
  // place or beside it), or the level's directory itself when that cannot
  // be found (ZEP_E_REPOSITORY_READ). Absent: S_FALSE.
  HRESULT problem = S_OK;
  std::string problemFile;
  std::string copiedAt;  // Copy: when the copy was made (UTC)
  // Why the copies directory was not used (no copy read, none kept): it is
  // not the user's own, or others can write it. Empty when it was used (or
  // none was given).
  std::string copiesProblem;
  // File: whether the bytes read proved to be one publish whole (a publish
  // record names them); false for a level without a record.
  bool provenWhole = false;
  // File: the level's file was looked at, not read: it and its publish
  // record look as they did when the user's copy was taken from them, the
  // record (read, one page) names the copy's bytes, and the copy served as
  // the file.
  bool lookedAtOnly = false;
  // Copy served because the level's file is of an older version than the
  // copy (ZEP_E_LEVEL_OLDER_THAN_COPY): the version the file is at.
  std::int64_t refusedVersion = 0;
};

class ZEP_VN4CORE_API ZEPSettingStorage {
 public:
  // A storage over `backend`; null: the stand-in's own, SQLite's
  // (ZEPSQLiteSettingBackend.h). This is the one place a backend is chosen.
  explicit ZEPSettingStorage(std::shared_ptr<ZEPSettingBackend> backend = nullptr);
  ~ZEPSettingStorage();
  ZEPSettingStorage(const ZEPSettingStorage&) = delete;
  ZEPSettingStorage& operator=(const ZEPSettingStorage&) = delete;

  // Reads the user's own file of repository `name` in `directory` into
  // *content, its last record into *last (when not null; a version of 0
  // when none is recorded) and its state into *stamp (when not null; known
  // stays false for a missing file), in one transaction of the backend's
  // (ZEPSettingBackend::ReadInPlace): a change interrupted by a crash is
  // rolled back, nothing else is changed. S_OK: read. S_FALSE: there is no
  // such file; *content is empty. ZEP_E_REPOSITORY_CORRUPT: the file is not
  // a repository of ours (another kind of file, a foreign database) or it
  // is damaged. ZEP_E_REPOSITORY_SCHEMA: a repository of a schema version
  // this build does not know. ZEP_E_REPOSITORY_BUSY: another process kept
  // it locked too long. ZEP_E_REPOSITORY_READ: the file could not be opened
  // or read (an I/O or permission failure). ZEP_E_REPOSITORY_NOT_A_FILE: a
  // symbolic link or a special file (a directory, a pipe, a device) in the
  // file's own place or in the place of a file the backend keeps beside it;
  // nothing is opened then (a pipe would block the open forever). Links in
  // the directories above are followed. On failure *content is empty.
  HRESULT Read(const std::string& directory, const std::string& name,
               ZEPSettingLayerContent* content, ZEPSettingFileRecord* last = nullptr,
               ZEPSettingFileStamp* stamp = nullptr);

  // Reads an administration level: a snapshot of its file's bytes as they
  // are at one moment, with no lock taken and nothing ever written beside it,
  // so a level on read-only media or on a network file system reads alike.
  // The bytes must be one of the files its publish record names (when it
  // has one). A read that is not (ZEP_E_LEVEL_NOT_WHOLE), or that does not
  // read as a repository, is tried again with this machine's cached pages
  // of the file dropped (at once, then after 20, 40 and 80 ms: 5 reads at
  // most; 9, in about 2.5 s, when no copy of the level is kept to serve
  // meanwhile, and for a publish's own read), before the level is judged: a
  // file replaced while it is read through a network file system may read
  // as a mix of two publishes, or as damaged. A fresh read that finds the
  // same damaged bytes and the same record as the one before ends the
  // tries: the file is what it is. A level with a journal or a log beside
  // it that is not empty (what the backend keeps beside a file it changes
  // in place) is being changed in place, or was when its writer stopped:
  // ZEP_E_LEVEL_CHANGED_IN_PLACE, naming that file. The failure codes are
  // those of Read, ZEP_E_LEVEL_NOT_WHOLE, and ZEP_E_REPOSITORY_TOO_LARGE for
  // a file larger than ZEPSettingMaxFileBytes (refused before it is read).
  // With a `copies` directory (not empty), when the user owns it and nobody
  // else can write it (and the two directories above it let no other user
  // replace it): a file read whole is kept there as the level's last good
  // copy (owner-only), and when the file cannot be read (missing,
  // unreadable, damaged, not whole, its directory gone) the copy serves.
  // A level's file of an older version than the copy (an old file put back
  // in its place) is not followed: the copy serves, with
  // ZEP_E_LEVEL_OLDER_THAN_COPY and read->refusedVersion.
  // Beside the copy the read keeps what it was taken from: how the level's
  // file and its record looked (size, modification and change times), when
  // they looked alike before and after the read, and the record named the
  // bytes. A later read whose copy still holds those bytes, and whose
  // level's file and record still look so, and whose record (read through
  // the open that asks its attributes) still names those bytes, takes the
  // copy as the level's file without opening it (read->lookedAtOnly): of
  // the level only the record's page crosses a network then. The record's
  // bytes are asked as well as its look, as a client may show a new file
  // with the attributes of the one it replaced. A publish renames its
  // record into place before its file and gives it a later second than the
  // record it replaces, so a completed publish always changes how the
  // record looks; any other change of the file changes how the file looks.
  // When either looks otherwise, or the copy or what it says cannot be
  // believed (a copy of a file the backend keeps changes beside,
  // ZEPSettingBackend::KeepsChangesBeside), the level is read as above.
  // A copies directory that others control is not used at all
  // (read->copiesProblem says why). The level's file system is waited for
  // at most ZEPLevelReadTimeout seconds (from the environment at each call;
  // 10 when unset or not a number from 0 to 86400; 0: as long as it takes),
  // on a thread of its own: past that the read is ZEP_E_LEVEL_NOT_ANSWERING
  // and the copy serves. *read says which. S_OK when *content holds the
  // level (from its file, its copy, or empty for an absent level); the
  // failure code, with *content empty, when nothing serves (Unavailable).
  HRESULT ReadLevel(const std::string& directory, const std::string& name,
                    const std::string& copies, ZEPSettingLayerContent* content,
                    ZEPSettingLevelRead* read);

  // The administrator's own level (level 0 in administration mode): read
  // as ReadLevel reads it, without copies (none stands in for it: a level
  // that cannot be read is never published over). One found changed in
  // place and interrupted is the administrator's to mend: what its change
  // left beside it is taken in, as its owner does
  // (ZEPSettingBackend::SettleInPlace), and the level is read again; when
  // that fails, its code, and read->problemFile the file it is about.
  HRESULT ReadOwnLevel(const std::string& directory, const std::string& name,
                       ZEPSettingLayerContent* content, ZEPSettingLevelRead* read);

  // The user's own file, changed in place. In one transaction taken as a
  // writer (ZEPSettingBackend::ChangeInPlace): reads the file again
  // (creating the directory, owner-only, and the file, owner read/write
  // only, when they do not exist), applies `changes` to what it holds (or,
  // when `replaceAll`, makes the file hold exactly the entries of
  // `changes`), records the save, writes and commits. A change that gives
  // one part of an entry (its value, or its lock) keeps the other part as
  // the file holds it inside the transaction. *contentAfter (when not null)
  // receives what the file holds after the commit, *recorded (when not
  // null) the record made. ZEP_E_BAD_REPOSITORY_NAME for a name that is not
  // plain (ZEPRepositoryName: it would leave the directory). Fails with the
  // codes of Read for a file it would not read (then it writes nothing),
  // ZEP_E_REPOSITORY_WRITE when the directory or the file cannot be
  // written, or a key or a text would be longer than
  // ZEPSettingMaxValueBytes, ZEP_E_DISK_FULL, ZEP_E_REPOSITORY_BUSY when
  // the write lock cannot be had in time. On failure the file keeps what it
  // held and the out-arguments are left as they were.
  // With a known *stamp (the state of the file the caller's copy of it was
  // read or saved at) and a file still in that state (no other writer
  // since), the file is not read again: only the changed keys' entries are
  // read to merge with, *contentAfter is left as it was and *reread (when
  // not null) is set false, so the caller applies `changes` to its copy
  // itself. Otherwise *reread is set true and *contentAfter receives the
  // whole file. On success *stamp receives the file's state after the
  // commit.
  HRESULT Write(const std::string& directory, const std::string& name,
                const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                ZEPSettingLayerContent* contentAfter, ZEPSettingFileRecord* recorded = nullptr,
                ZEPSettingFileStamp* stamp = nullptr, bool* reread = nullptr);

  // The state of the user's own file as it stands now, told cheaply
  // (ZEPSettingBackend::StampInPlace). S_OK with a known *stamp (its
  // newestRecord 0: not told); S_FALSE with an unknown one when there is no
  // such file, or its state cannot be told so; the caller then reads the
  // file.
  HRESULT Stamp(const std::string& directory, const std::string& name, ZEPSettingFileStamp* stamp);

  // An administration level, published whole: takes the level's lock file,
  // has what a change in place left beside the file taken in
  // (ZEPSettingBackend::SettleInPlace), reads the file as it is (a
  // snapshot, proven whole as ReadLevel does), applies `changes` as Write
  // does, writes the new file's publish record and then the new file beside
  // the old one, syncs each, renames each over its own, syncs the directory
  // and gives the lock back (directory 0755, files 0644).
  // ZEP_E_LEVEL_DIRECTORY_UNSAFE, before anything is done, when the level's
  // directory is owned by a user other than this process's and root, or
  // every user may write it (and it is not sticky): they could replace
  // the level; *detail (when not null) receives what lets them. On a
  // network or FUSE file system, whose modes may not be the server's, such
  // a directory is published into: S_OK, with *detail saying what it shows
  // (a warning for the administrator; empty when there is none).
  // ZEP_E_LEVEL_LOCKED when the lock file exists (another publish runs, or
  // one was killed), after waiting ZEPLevelLockWait seconds for it (from
  // the environment at each publish; unset: not at all): *detail then
  // receives what the lock file says of its holder (process, host, user,
  // time). ZEP_E_LEVEL_LOCK_STALE, at once, when the lock file names a
  // process of this host that no longer runs (it is left in place).
  // The version recorded is the next above every version the level has
  // had: its version mark ("<file>.version", storage/ZEPLevelVersionMark.h,
  // written before the record), its publish record's and its file's own. ZEP_E_LEVEL_NOT_WHOLE when
  // the level as it is does not read whole (nothing is published over a mix).
  // ZEP_E_REPOSITORY_TOO_LARGE when the new file would be larger than
  // ZEPSettingMaxFileBytes. The other failure codes and out-arguments are
  // those of Write; on failure the level keeps its file as it was. On any
  // failure after the lock was taken, when the lock file could not be
  // removed again (its file system stopped answering, say), *detail
  // receives what that lock file says of this process: it stays in place.
  HRESULT Publish(const std::string& directory, const std::string& name,
                  const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                  ZEPSettingLayerContent* contentAfter, ZEPSettingFileRecord* recorded,
                  std::string* detail);

  // The records of the file, newest first, at most `limit`: a level's
  // (`level`, read as a snapshot, proven whole as ReadLevel does) or the
  // user's own (in a transaction of the backend's, as it is changed in
  // place). S_FALSE with none when there is no file; the failure codes of
  // Read, with none.
  HRESULT History(const std::string& directory, const std::string& name, bool level,
                  std::size_t limit, std::vector<ZEPSettingFileRecord>* records);

  // The same, with what the file holds (*content), from one and the same
  // read of it: the records' values are what the history is walked back
  // from (ZEPWalkSettingHistory). A level is read fresh and never served
  // from a copy.
  HRESULT HistoryAndContent(const std::string& directory, const std::string& name, bool level,
                            std::size_t limit, std::vector<ZEPSettingFileRecord>* records,
                            ZEPSettingLayerContent* content);

  // The keys the settings of this process use: from now on an
  // administration level read by ReadLevel (its file, or its copy) may hold
  // at most ZEPSettingMaxLevelForeignBytes under other keys, else it is
  // refused with ZEP_E_LEVEL_FOREIGN_KEYS as it is read. Null or empty: no
  // such bound.
  void SetKeysInUse(std::shared_ptr<const std::set<std::string>> keys);

  // The name of repository `name`'s file in a directory; its path in
  // `directory`; the lock file a publish holds beside a level's file; the
  // level's publish record; the level's version mark (the highest version
  // it has had).
  std::string FileName(const std::string& name) const;
  std::string FilePath(const std::string& directory, const std::string& name) const;
  std::string LockFilePath(const std::string& directory, const std::string& name) const;
  std::string PublishRecordPath(const std::string& directory, const std::string& name) const;
  std::string VersionMarkPath(const std::string& directory, const std::string& name) const;
  // The names of the files beside repository `name`'s file whose coming and
  // going change how it reads (the backend's journal, its log).
  std::vector<std::string> ChangeFileNames(const std::string& name) const;

  // The file that a failure with `code` on repository `name` in `directory`
  // is about, for a message: the repository's file, the link or special file
  // refused in its place or beside it (ZEP_E_REPOSITORY_NOT_A_FILE), or the
  // lock file (ZEP_E_LEVEL_LOCKED, ZEP_E_LEVEL_LOCK_STALE).
  std::string FailedFile(const std::string& directory, const std::string& name, HRESULT code) const;

 private:
  std::shared_ptr<const std::set<std::string>> KeysInUse() const;

  const std::shared_ptr<ZEPSettingBackend> _backend;
  mutable std::mutex _keysMutex;
  std::shared_ptr<const std::set<std::string>> _keysInUse;
};

// A storage over `backend` (null: the stand-in's own), shared.
ZEP_VN4CORE_API std::shared_ptr<ZEPSettingStorage> ZEPMakeSettingStorage(
    std::shared_ptr<ZEPSettingBackend> backend = nullptr);

#endif
