// The repository file's schema (told in ZEPSQLiteSettingBackend.h): recognising,
// reading, creating and writing it, on a connection inside a transaction.
#ifndef ZEPSQLiteSettingSchema_h
#define ZEPSQLiteSettingSchema_h

#include <set>
#include <string>
#include <vector>

#include "ZEPResultCodes.h"
#include "ZEPSettingBackend.h"
#include "ZEPSettingLayerContent.h"
#include "storage/ZEPSQLiteConnection.h"

// What a read found of the file itself.
struct ZEPSettingFileFacts {
  bool isNew = false;         // no schema at all yet: a new, empty file
  int schemaVersion = 0;      // 1 (no records), 2 (records without values) or 3
  ZEPSettingFileRecord last;  // its newest record (version 0: none)
};

// Reads the whole file into *content after checking that it is a repository
// of a schema this build knows, and what it says of itself into *facts. A
// database with no schema at all (a new, empty file) reads as empty and
// sets facts->isNew. Failure codes as ZEPSettingBackend::ReadInPlace gives them.
// With `keysInUse` (not null, not empty): what the file holds under other
// keys is counted as it is read, and past ZEPSettingMaxLevelForeignBytes
// the read stops with ZEP_E_LEVEL_FOREIGN_KEYS. `checkUnlessNoted`: the
// file's structure is checked only when it changed since a check last found
// it sound (ZEPCheckStructureUnlessNoted), else always.
HRESULT ZEPReadSettingFile(ZEPSQLiteConnection& connection, ZEPSettingLayerContent* content,
                           ZEPSettingFileFacts* facts,
                           const std::set<std::string>* keysInUse = nullptr,
                           bool checkUnlessNoted = false);

// Reads the entries of `keys` alone into *content (a key the file does not
// hold is left out), from a file already known to be ours whose header
// gives `version` as its user version (read inside this transaction), and
// its schema version into *facts (facts->last is left empty: the caller
// knows the newest record from the file's stamp).
HRESULT ZEPReadSettingEntries(ZEPSQLiteConnection& connection, const std::vector<std::string>& keys,
                              int version, ZEPSettingLayerContent* content,
                              ZEPSettingFileFacts* facts);

// The schema version files are written with.
inline constexpr int kZEPSettingSchemaVersion = 3;

// Creates the tables and marks the file (application id, schema version).
int ZEPCreateSettingSchema(ZEPSQLiteConnection& connection);
// Takes a file of an older schema version (`fromVersion`, 1 or 2) to the
// current one: adds the record tables, the values records keep and the
// reasons of locks.
int ZEPUpgradeSettingSchema(ZEPSQLiteConnection& connection, int fromVersion);

// The file's records, newest first, at most `limit`, with the changes they
// keep (`withChanges`; without, no record says it keeps values); an empty
// list for a file of schema version 1. On failure *records is empty.
HRESULT ZEPReadSettingRecords(ZEPSQLiteConnection& connection, int schemaVersion, std::size_t limit,
                              std::vector<ZEPSettingFileRecord>* records, bool withChanges = true);
// Adds `record` (with its changes when it keeps them and they take at most
// ZEPSettingKeptHistoryBytes), drops the records beyond the newest
// ZEPSettingKeptRecords and the values beyond what the history keeps.
// Returns a SQLite result code.
int ZEPWriteSettingRecord(ZEPSQLiteConnection& connection, const ZEPSettingFileRecord& record);

// Writes `changes` (after emptying the file when `replaceAll`), each as the
// key's whole entry: a part a change leaves out is written as absent, so the
// caller merges partial changes with the file first. Returns a SQLite
// result code.
int ZEPWriteSettingChanges(ZEPSQLiteConnection& connection,
                           const std::vector<ZEPSettingChange>& changes, bool replaceAll);
// Writes `changes` (each giving a key's value, its lock, or both) to a file
// changed in place, merged with `before`, the file's entries of the changed
// keys as read in this transaction (a key it does not hold: none there).
// Writes the rows that change alone: a lock change leaves the value's rows
// as they are, a value change the key's row while its kind and lock stay
// (and then rewrites the value's rows in place, deleting or adding those
// past the shorter of the old and new values). Returns a SQLite result
// code.
int ZEPWriteSettingChangesInPlace(ZEPSQLiteConnection& connection,
                                  const std::vector<ZEPSettingChange>& changes,
                                  const ZEPSettingLayerContent& before);

// The result code for a SQLite failure while reading (I/O and permission
// failures give ZEP_E_REPOSITORY_READ), or while writing.
HRESULT ZEPSettingReadFailure(int sqliteCode);
HRESULT ZEPSettingWriteFailure(int sqliteCode);

#endif
