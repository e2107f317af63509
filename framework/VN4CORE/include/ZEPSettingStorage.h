// ZEPSettingStorage: where a settings repository's layers are kept on disk.
//
// The layered repository (ZEPLayeredSettingRepository.h) reads and writes its
// layers only through this interface, so tests can put a storage of their own
// in its place (to make a write fail as an unwritable directory or a full
// disk would, which running as root does not allow for real).
//
// A repository `name` in a `directory` is one file. ZEPMakeSQLiteSettingStorage
// answers the storage of the stand-in: one SQLite database per repository,
// "<directory>/<name>.zepsettings":
//
//   PRAGMA application_id = 0x5A455053 ("ZEPS"), PRAGMA user_version = 3
//   setting(key TEXT PRIMARY KEY, kind INTEGER, locked INTEGER)
//     kind 0: no value (the key is only locked), 1: integers, 2: strings
//   setting_value(key TEXT, position INTEGER, value ANY, PRIMARY KEY(key, position))
//     one row per value of a key, positions 0, 1, ... in order
//   setting_lock_reason(key TEXT PRIMARY KEY, reason TEXT)
//     the reason given with the lock of a locked key, when one was given
//   save_record(version INTEGER PRIMARY KEY, time TEXT, user TEXT, host TEXT,
//               key_count INTEGER, values_kept INTEGER, value_bytes INTEGER)
//   save_record_key(version INTEGER, position INTEGER, key TEXT,
//                   PRIMARY KEY(version, position))
//     one record per save or publish, the newest ZEPSettingKeptRecords kept,
//     each with the first ZEPSettingRecordedKeys keys it changed; versions
//     run from 1 and each save takes the next, so a record of a version
//     below 1 or of the largest one (which has no next), or with a negative
//     key_count, makes the file damaged
//   save_record_change(version INTEGER, position INTEGER,
//                      before_state INTEGER, before_locked INTEGER, before_reason TEXT,
//                      after_state INTEGER, after_locked INTEGER, after_reason TEXT,
//                      shared_start INTEGER, shared_end INTEGER,
//                      PRIMARY KEY(version, position))
//   save_record_value(version INTEGER, position INTEGER, side INTEGER, place INTEGER,
//                     value ANY, PRIMARY KEY(version, position, side, place))
//     a record whose values_kept is 1 keeps, for each key it changed (the
//     save_record_key of the same position), the key's entry before (side
//     0) and after (side 1) the save: its state (0: the layer did not hold
//     the key, 1: a lock without a value, 2: integers, 3: strings), lock and
//     reason, and of the two values only what they do not share: the first
//     shared_start and the last shared_end values are the same on both
//     sides and kept on neither (ZEPSettingRecordedChange). value_bytes is
//     what its kept values take; the newest records keep theirs while all
//     of them take at most ZEPSettingKeptHistoryBytes, older ones keep their
//     record without values
// A file of schema version 1 (no records) is read as one with no record,
// one of schema version 2 as one whose records keep no values; each takes
// schema version 3 with its next save. A file of a later schema version is
// refused (ZEP_E_REPOSITORY_SCHEMA), never read as one of ours.
//
// Two ways of keeping a file:
// - Changed in place (the user's own file): a rollback journal
//   (journal_mode=DELETE) with synchronous=FULL, every change in one write
//   transaction. A change lands whole or not at all, also when the process
//   is killed or the machine stops at any moment.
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

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZEPResultCodes.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPVN4COREExport.h"

// How many records of saves a file keeps, and how many changed keys each
// record names.
enum : long { ZEPSettingKeptRecords = 100, ZEPSettingRecordedKeys = 100 };

// How many bytes the values kept by a file's records may take, 4 MiB (a
// text counts its bytes, an integer 8, a lock reason its bytes): the newest
// records keep their values within it, older ones are kept without. A
// record keeps what its save changed, not whole values: a publish that
// changes one directory of a list keeps that directory (see
// ZEPSettingRecordedChange).
enum : long long { ZEPSettingKeptHistoryBytes = 4LL * 1024 * 1024 };

// One key a save changed, as its record keeps it: the key's entry before
// and after the save (none: the layer did not hold it). Of the two values,
// when both are of one kind, the first `sharedStart` and the last
// `sharedEnd` values are the same and kept in neither: `before->value` and
// `after->value` hold only what lies between. Whole entries
// (ZEPSettingKeyHistory) are had by walking the history back from the
// file's content (ZEPSettingHistoryVisitor).
struct ZEPSettingRecordedChange {
  std::optional<ZEPSettingEntry> before;
  std::optional<ZEPSettingEntry> after;
  std::int64_t sharedStart = 0;
  std::int64_t sharedEnd = 0;

  bool operator==(const ZEPSettingRecordedChange& other) const = default;
};

// One key a save changed, whole: its entry before and after the save
// (none: the layer did not hold the key).
struct ZEPSettingKeyHistory {
  std::string key;
  std::optional<ZEPSettingEntry> before;
  std::optional<ZEPSettingEntry> after;

  bool operator==(const ZEPSettingKeyHistory& other) const = default;
};

// One save or publish, as recorded in the file it made.
struct ZEPSettingFileRecord {
  std::int64_t version = 0;       // 1 for the first save, one more for each; 0: none recorded
  std::string time;               // UTC, "2026-12-24T10:15:00Z"
  std::string user;               // the saving process's user: login name, or its number
  std::string host;               // the saving machine's host name
  std::int64_t keyCount = 0;      // how many keys it changed
  std::vector<std::string> keys;  // the first ZEPSettingRecordedKeys of them
  // Whether the record keeps what it changed: then `changes` holds one
  // change per key of `keys`, in their order, and `keys` are all of them.
  // False for a record of an older schema, one that changed more keys than
  // a record names, and one whose values no longer fit in
  // ZEPSettingKeptHistoryBytes.
  bool valuesKept = false;
  std::vector<ZEPSettingRecordedChange> changes;

  bool operator==(const ZEPSettingFileRecord& other) const = default;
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

// One state of a user's file: which file it is and how many write
// transactions it has seen (SQLite's file change counter), and the version
// of the newest record it holds in that state (0: none). A save given the
// stamp of the content its caller holds skips reading the file again when
// the file is still in that state.
struct ZEPSettingFileStamp {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t changes = 0;
  std::int64_t newestRecord = 0;

  bool operator==(const ZEPSettingFileStamp& other) const = default;
};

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
  // place), or the level's directory itself when that cannot be found
  // (ZEP_E_REPOSITORY_READ). Absent: S_FALSE.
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
  // File: the level's file and its publish record were looked at, not read:
  // they look as they did when the user's copy was taken from them, and the
  // copy (which holds the bytes the record names) served as the file.
  bool lookedAtOnly = false;
  // Copy served because the level's file is of an older version than the
  // copy (ZEP_E_LEVEL_OLDER_THAN_COPY): the version the file is at.
  std::int64_t refusedVersion = 0;
};

class ZEP_VN4CORE_API ZEPSettingStorage {
 public:
  virtual ~ZEPSettingStorage();

  // Reads the user's own file of repository `name` in `directory` into
  // *content, and its last record into *last (when not null; a version of 0
  // when none is recorded). S_OK: read. S_FALSE: there is no such file;
  // *content is empty. ZEP_E_REPOSITORY_CORRUPT: the file is not a
  // repository of ours (another kind of file, a foreign database) or it is
  // damaged. ZEP_E_REPOSITORY_SCHEMA: a repository of a schema version this
  // build does not know. ZEP_E_REPOSITORY_BUSY: another process kept it
  // locked too long. ZEP_E_REPOSITORY_READ: the file could not be opened or
  // read (an I/O or permission failure). On failure *content is empty. A
  // save interrupted by a crash (a journal beside the file) is rolled back;
  // nothing else is changed. Before any statement runs on a file (which
  // could roll a journal beside it back into it), its first 16 bytes, read
  // through SQLite's own handle, must be SQLite's header ("SQLite format
  // 3\0"), or the file empty (a new, empty repository), or those bytes all
  // zero (what a large first save writes first: SQLite then rolls back its
  // journal, waits for its writer, or finds no database), else
  // ZEP_E_REPOSITORY_CORRUPT; so is a file shorter than 16 bytes that is not
  // empty. A symbolic link or a special file (a
  // directory, a pipe, a device) in the file's own place, or in the place of
  // a file SQLite would open beside it (its journal), is
  // ZEP_E_REPOSITORY_NOT_A_FILE, and nothing is opened: a pipe would block
  // the open forever. Links in the directories above are followed.
  // *stamp (when not null) receives the state of the file the content was
  // read from (known stays false for a missing file).
  virtual HRESULT Read(const std::string& directory, const std::string& name,
                       ZEPSettingLayerContent* content, ZEPSettingFileRecord* last = nullptr,
                       ZEPSettingFileStamp* stamp = nullptr) = 0;

  // Reads an administration level: a snapshot of its file's bytes as they
  // are at one moment, with no lock taken and nothing ever written beside it,
  // so a level on read-only media or on a network file system reads alike.
  // The bytes must be one of the files its publish record names (when it
  // has one). A read that is not (ZEP_E_LEVEL_NOT_WHOLE), or that does not
  // read as a repository, is tried again with this machine's cached pages
  // of the file dropped (at once, then after 20, 40 and 80 ms: 5 reads at
  // most; 9, in about 2.5 s, when no copy of the level is kept to serve
  // meanwhile, and for a publish's own read), before the level is judged: a file replaced while it
  // is read through a network file system may read as a mix of two publishes, or as damaged. A
  // fresh read that finds the same damaged bytes and the same record as the one before ends the
  // tries: the file is what it is. The failure codes are those of Read, ZEP_E_LEVEL_NOT_WHOLE, and
  // ZEP_E_REPOSITORY_TOO_LARGE for a file larger than ZEPSettingMaxFileBytes (refused before it is
  // read). With a `copies` directory (not empty), when the user owns it and
  // nobody else can write it (and the two directories above it let no
  // other user replace it): a file read whole is kept there as the level's
  // last good copy (owner-only), and when the file cannot be read (missing,
  // unreadable, damaged, not whole, its directory gone) the copy serves.
  // Beside the copy the read keeps what it was taken from: how the level's
  // file and its record looked (size, modification and change times), when
  // they looked alike before and after the read, and the record named the
  // bytes. A later read whose copy still holds those bytes, and whose
  // level's file and record still look so, takes the copy as the level's
  // file without opening either (read->lookedAtOnly): no content of the
  // level crosses a network then, and its file system is asked two
  // attribute lookups at most. A publish renames its record into place
  // before its file and gives it a later second than the record it
  // replaces, so a completed publish always changes how the record looks;
  // any other change of the file changes how the file looks. When either
  // looks otherwise, or the copy or what it says cannot be believed, the
  // level is read as above.
  // A copies directory that others control is not used at all
  // (read->copiesProblem says why). The level's file system is waited for
  // at most ZEPLevelReadTimeout seconds (from the environment at each call;
  // 10 when unset or not a number from 0 to 86400; 0: as long as it takes),
  // on a thread of its own: past that the read is ZEP_E_LEVEL_NOT_ANSWERING
  // and the copy serves. *read says which. S_OK when *content
  // holds the level (from its file, its copy, or empty for an absent
  // level); the failure code, with *content empty, when nothing serves
  // (Unavailable).
  virtual HRESULT ReadLevel(const std::string& directory, const std::string& name,
                            const std::string& copies, ZEPSettingLayerContent* content,
                            ZEPSettingLevelRead* read) = 0;

  // The user's own file, changed in place. In one transaction taken as a
  // writer: reads the file again (creating the directory, owner-only, and
  // the file, owner read/write only, when they do not exist), applies
  // `changes` to what it holds (or, when `replaceAll`, makes the file hold
  // exactly the entries of `changes`), records the save, writes and commits.
  // A change that gives one part of an entry (its value, or its lock) keeps
  // the other part as the file holds it inside the transaction.
  // *contentAfter (when not null) receives what the file holds after the
  // commit, *recorded (when not null) the record made. Fails with the codes
  // of Read for a file it would not read (then it writes nothing),
  // ZEP_E_REPOSITORY_WRITE when the directory or the file cannot be written,
  // ZEP_E_REPOSITORY_BUSY when the write lock cannot be had in time. On
  // failure the file keeps what it held and the out-arguments are left as
  // they were.
  // With a known *stamp (the state of the file the caller's copy of it was
  // read or saved at) and a file still in that state (no other writer
  // since), the file is not read again: only the changed keys' entries are
  // read to merge with, *contentAfter is left as it was and *reread (when
  // not null) is set false, so the caller applies `changes` to its copy
  // itself. Otherwise *reread is set true and *contentAfter receives the
  // whole file. On success *stamp receives the file's state after the
  // commit.
  virtual HRESULT Write(const std::string& directory, const std::string& name,
                        const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                        ZEPSettingLayerContent* contentAfter,
                        ZEPSettingFileRecord* recorded = nullptr,
                        ZEPSettingFileStamp* stamp = nullptr, bool* reread = nullptr) = 0;

  // The state of the user's own file of repository `name` in `directory` as
  // it stands now, told by the file's identity and the change counter in its
  // header alone: nothing is read as a repository, no lock is taken, nothing
  // is written. S_OK with a known *stamp (its newestRecord 0: not told);
  // S_FALSE with an unknown one when there is no such file, when it is not a
  // regular file or not a database, when a journal or a write-ahead log lies
  // beside it (a writer is at work, or one was stopped: only Read tells what
  // it holds then), or when the storage cannot tell so cheaply; the caller
  // then reads the file. The default answers S_FALSE.
  virtual HRESULT Stamp(const std::string& directory, const std::string& name,
                        ZEPSettingFileStamp* stamp);

  // An administration level, published whole: takes the level's lock file,
  // reads the file as it is (a snapshot, proven whole as ReadLevel does),
  // applies `changes` as Write does, writes the new file's publish record
  // and then the new file beside the old one, syncs each, renames each over
  // its own, syncs the directory and gives the lock back (directory 0755,
  // files 0644).
  // ZEP_E_LEVEL_DIRECTORY_UNSAFE, before anything is done, when the level's
  // directory is owned by a user other than this process's and root, or
  // every user may write it (and it is not sticky): they could replace
  // the level; *detail (when not null) receives what lets them. On a
  // network or FUSE file system, whose modes may not be the server's, such
  // a directory is published into: S_OK, with *detail saying what it shows
  // (a warning for the administrator; empty when there is none).
  // ZEP_E_LEVEL_LOCKED when the lock file exists (another publish runs, or
  // one was killed): *detail then receives what the lock file says of its
  // holder (process, host, user, time). ZEP_E_LEVEL_NOT_WHOLE when the level
  // as it is does not read whole (nothing is published over a mix).
  // ZEP_E_REPOSITORY_TOO_LARGE when the new file would be larger than
  // ZEPSettingMaxFileBytes. The other failure codes and out-arguments are
  // those of Write; on failure the level keeps its file as it was. On any
  // failure after the lock was taken, when the lock file could not be
  // removed again (its file system stopped answering, say), *detail
  // receives what that lock file says of this process: it stays in place.
  virtual HRESULT Publish(const std::string& directory, const std::string& name,
                          const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                          ZEPSettingLayerContent* contentAfter, ZEPSettingFileRecord* recorded,
                          std::string* detail) = 0;

  // The records of the file, newest first, at most `limit`: a level's
  // (`level`, read as a snapshot) or the user's own (read under a reader's
  // lock, as it is changed in place). S_FALSE with none when there is no
  // file; the failure codes of Read, with none.
  virtual HRESULT History(const std::string& directory, const std::string& name, bool level,
                          std::size_t limit, std::vector<ZEPSettingFileRecord>* records) = 0;

  // The same, with what the file holds (*content), from one and the same
  // read of it: the records' values are what the history is walked back
  // from (ZEPWalkSettingHistory). A level is read fresh and never served
  // from a copy. The default answers E_NOTIMPL.
  virtual HRESULT HistoryAndContent(const std::string& directory, const std::string& name,
                                    bool level, std::size_t limit,
                                    std::vector<ZEPSettingFileRecord>* records,
                                    ZEPSettingLayerContent* content);

  // The keys the settings of this process use: from now on an
  // administration level read by ReadLevel (its file, or its copy) may hold
  // at most ZEPSettingMaxLevelForeignBytes under other keys, else it is
  // refused with ZEP_E_LEVEL_FOREIGN_KEYS as it is read. Null or empty: no
  // such bound. The default keeps nothing (a storage in memory reads no
  // file).
  virtual void SetKeysInUse(std::shared_ptr<const std::set<std::string>> keys);

  // The file that a failure with `code` on repository `name` in `directory`
  // is about, for a message: the repository's file, or the link or special
  // file refused in its place or beside it. The default answers
  // "<directory>/<name>".
  virtual std::string FailedFile(const std::string& directory, const std::string& name,
                                 HRESULT code);
};

// The SQLite storage described above.
ZEP_VN4CORE_API std::shared_ptr<ZEPSettingStorage> ZEPMakeSQLiteSettingStorage();

// The path of repository `name`'s file in `directory` for that storage, of
// the lock file a publish holds beside it, of the publish record beside a
// level's file, and of the level's version mark (the highest version it
// has had, storage/ZEPLevelVersionMark.h).
ZEP_VN4CORE_API std::string ZEPSQLiteSettingFilePath(const std::string& directory,
                                                     const std::string& name);
ZEP_VN4CORE_API std::string ZEPSQLiteSettingLockFilePath(const std::string& directory,
                                                         const std::string& name);
ZEP_VN4CORE_API std::string ZEPSQLiteSettingPublishRecordPath(const std::string& directory,
                                                              const std::string& name);
ZEP_VN4CORE_API std::string ZEPSQLiteSettingVersionMarkPath(const std::string& directory,
                                                            const std::string& name);

// The file refused with ZEP_E_REPOSITORY_NOT_A_FILE for repository `name` in
// `directory`: the first of its file and the files SQLite keeps beside it
// ("-journal", "-wal", "-shm") that is a symbolic link or a special file.
// Empty when there is none.
ZEP_VN4CORE_API std::string ZEPSQLiteSettingFileObstacle(const std::string& directory,
                                                         const std::string& name);

#endif
