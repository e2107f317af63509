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
//   PRAGMA application_id = 0x5A455053 ("ZEPS"), PRAGMA user_version = 1
//   setting(key TEXT PRIMARY KEY, kind INTEGER, locked INTEGER)
//     kind 0: no value (the key is only locked), 1: integers, 2: strings
//   setting_value(key TEXT, position INTEGER, value ANY, PRIMARY KEY(key, position))
//     one row per value of a key, positions 0, 1, ... in order
//
// Durability: rollback journal (journal_mode=DELETE) with synchronous=FULL.
// A write lands whole or not at all, also when the process is killed or the
// machine stops at any moment; the file stays readable by any SQLite reader
// without a shared-memory file, so it may sit in a read-only directory (an
// administrator's level) and needs no write access to be read there. Every
// operation opens its own connection and closes it before returning, so no
// connection ever outlives a fork().
//
// Every operation is safe to call from several threads and several processes
// at once.
#ifndef ZEPSettingStorage_h
#define ZEPSettingStorage_h

#include <memory>
#include <string>
#include <vector>

#include "ZEPResultCodes.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPVN4COREExport.h"

class ZEP_VN4CORE_API ZEPSettingStorage {
 public:
  virtual ~ZEPSettingStorage();

  // Reads the file of repository `name` in `directory` into *content.
  // S_OK: read. S_FALSE: there is no such file; *content is empty.
  // ZEP_E_REPOSITORY_CORRUPT: the file is not a repository of ours (another
  // kind of file, a directory, a foreign database) or it is damaged.
  // ZEP_E_REPOSITORY_SCHEMA: a repository of a schema version this build
  // does not know. ZEP_E_REPOSITORY_BUSY: another process kept it locked too
  // long. On failure *content is empty. The file is never changed.
  // ZEP_E_REPOSITORY_READ: the file could not be opened or read (an I/O or
  // permission failure). Before any statement runs on a file (which could
  // roll a journal beside it back into it), its first 16 bytes, read through
  // SQLite's own handle, must be SQLite's header ("SQLite format 3\0"), or
  // the file empty (a new, empty repository), or those bytes all zero (what
  // a large first save writes first: SQLite then rolls back its journal,
  // waits for its writer, or finds no database), else
  // ZEP_E_REPOSITORY_CORRUPT. A symbolic link or a special file (a
  // directory, a pipe, a device) in the file's own place, or in the place of
  // a file SQLite would open beside it (its journal), is
  // ZEP_E_REPOSITORY_NOT_A_FILE, and nothing is opened: a pipe would block
  // the open forever. Links in the directories above are followed.
  virtual HRESULT Read(const std::string& directory, const std::string& name,
                       ZEPSettingLayerContent* content) = 0;

  // Reads a file that is not the caller's own (an administration level's)
  // as Read does, but opens it read-only, so that nothing is ever written to
  // it: a file that a crash left with a journal to roll back gives
  // ZEP_E_REPOSITORY_READ (Read, used for the own file, rolls it back).
  // The default reads with Read.
  virtual HRESULT ReadReference(const std::string& directory, const std::string& name,
                                ZEPSettingLayerContent* content);

  // In one transaction taken as a writer: reads the file again (creating the
  // directory, owner-only, and the file, owner read/write only, when they do
  // not exist), applies `changes` to what it holds (or, when `replaceAll`,
  // makes the file hold exactly the entries of `changes`), writes and
  // commits. A change that gives one part of an entry (its value, or its
  // lock) keeps the other part as the file holds it inside the transaction. *contentAfter (when not null) receives what the file holds after
  // the commit. Fails with the codes of Read for a file it would not read
  // (then it writes nothing), ZEP_E_REPOSITORY_WRITE when the directory or the
  // file cannot be written, ZEP_E_REPOSITORY_BUSY when the write lock cannot
  // be had in time. On failure the file keeps what it held and *contentAfter
  // is left as it was.
  virtual HRESULT Write(const std::string& directory, const std::string& name,
                        const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                        ZEPSettingLayerContent* contentAfter) = 0;

  // The file that a failure of Read, ReadReference or Write with `code` on
  // repository `name` in `directory` is about, for a message: the
  // repository's file, or the link or special file refused in its place or
  // beside it. The default answers "<directory>/<name>".
  virtual std::string FailedFile(const std::string& directory, const std::string& name,
                                 HRESULT code);
};

// The SQLite storage described above.
ZEP_VN4CORE_API std::shared_ptr<ZEPSettingStorage> ZEPMakeSQLiteSettingStorage();

// The path of repository `name`'s file in `directory` for that storage.
ZEP_VN4CORE_API std::string ZEPSQLiteSettingFilePath(const std::string& directory,
                                                     const std::string& name);

// The file refused with ZEP_E_REPOSITORY_NOT_A_FILE for repository `name` in
// `directory`: the first of its file and the files SQLite keeps beside it
// ("-journal", "-wal", "-shm") that is a symbolic link or a special file.
// Empty when there is none.
ZEP_VN4CORE_API std::string ZEPSQLiteSettingFileObstacle(const std::string& directory,
                                                         const std::string& name);

#endif
