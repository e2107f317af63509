// The stand-in's settings backend (ZEPSettingBackend.h): one SQLite
// database per repository, "<directory>/<name>.zepsettings":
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
// refused (ZEP_E_REPOSITORY_SCHEMA), never read as one of ours. Every file's structure is
// checked (SQLite's quick check) before anything of it is handed out, so
// that a damaged file is refused before a save writes over the damage.
//
// The user's own file is changed in place with a rollback journal
// ("-journal", journal_mode=DELETE) and synchronous=FULL, every change in
// one write transaction; a file another tool switched to a write-ahead log
// ("-wal", with "-shm") reads as well. Before any statement runs on a file
// (which could roll a journal beside it back into it), its first 16 bytes,
// read through SQLite's own handle, must be SQLite's header ("SQLite format
// 3\0"), or the file empty (a new, empty repository), or those bytes all
// zero (what a large first save writes first: SQLite then rolls back its
// journal, waits for its writer, or finds no database), else
// ZEP_E_REPOSITORY_CORRUPT; so is a file shorter than 16 bytes that is not
// empty. A file's state (ZEPSettingFileStamp) is its identity and the change
// counter of its header. A level's bytes are read in memory, where no
// journal can be: a write-ahead-log file reads as the rollback-journal file
// of the same pages.
#ifndef ZEPSQLiteSettingBackend_h
#define ZEPSQLiteSettingBackend_h

#include <memory>
#include <string>

#include "ZEPSettingBackend.h"
#include "ZEPVN4COREExport.h"

ZEP_VN4CORE_API std::shared_ptr<ZEPSettingBackend> ZEPMakeSQLiteSettingBackend();

// The path of repository `name`'s file in `directory` for this backend.
ZEP_VN4CORE_API std::string ZEPSQLiteSettingFilePath(const std::string& directory,
                                                     const std::string& name);

#endif
