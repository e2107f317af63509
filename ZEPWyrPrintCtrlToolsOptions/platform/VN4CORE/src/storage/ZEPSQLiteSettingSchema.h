// The repository file's schema (told in ZEPSettingStorage.h): recognising,
// reading, creating and writing it, on a connection inside a transaction.
#ifndef ZEPSQLiteSettingSchema_h
#define ZEPSQLiteSettingSchema_h

#include <vector>

#include "ZEPResultCodes.h"
#include "ZEPSettingLayerContent.h"
#include "storage/ZEPSQLiteConnection.h"

// Reads the whole file into *content after checking that it is a repository
// of a schema this build knows. A database with no schema at all (a new,
// empty file) reads as empty and sets *isNew. Failure codes as
// ZEPSettingStorage::Read gives them.
HRESULT ZEPReadSettingFile(ZEPSQLiteConnection& connection, ZEPSettingLayerContent* content,
                           bool* isNew);

// Creates the tables and marks the file (application id, schema version).
int ZEPCreateSettingSchema(ZEPSQLiteConnection& connection);

// Writes `changes` (after emptying the file when `replaceAll`), each as the
// key's whole entry: a part a change leaves out is written as absent, so the
// caller merges partial changes with the file first. Returns a SQLite
// result code.
int ZEPWriteSettingChanges(ZEPSQLiteConnection& connection,
                           const std::vector<ZEPSettingChange>& changes, bool replaceAll);

// The result code for a SQLite failure while reading (I/O and permission
// failures give ZEP_E_REPOSITORY_READ), or while writing.
HRESULT ZEPSettingReadFailure(int sqliteCode);
HRESULT ZEPSettingWriteFailure(int sqliteCode);

#endif
