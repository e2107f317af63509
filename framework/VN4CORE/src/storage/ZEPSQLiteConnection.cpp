#include "storage/ZEPSQLiteConnection.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "ZEPSettingLimits.h"

namespace {

// How long a reader or a writer waits for another process's lock.
constexpr int kBusyTimeoutMilliseconds = 5000;

// Ample for settings, small enough that a hostile file cannot make one value
// or one statement huge. The limit also bounds a whole row, so it leaves
// room beside the longest value for the longest key and the position.
constexpr int kMaxRowBytes =
    static_cast<int>(long{ZEPSettingMaxValueBytes} + long{ZEPSettingMaxKeyBytes}) + 64 * 1024;

void LowerLimits(sqlite3* db) {
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxRowBytes);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 64 * 1024);
  sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 64);
  sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 32);
  sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 4);
  sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 25000);
  sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 64);
  sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 16);
  sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
}

// SQLite answers a read that failed with EIO or ENXIO as damage
// (SQLITE_CORRUPT, by way of SQLITE_IOERR_CORRUPTFS): such a failure is an
// I/O error (SQLITE_IOERR_READ) when the file's last system error tells one,
// or when a journal is beside the file (read first, to roll it back; its
// handle, and its error, are gone by now). A damaged file reads without
// either.
int ReadFailureOf(sqlite3* db, int rc) {
  if ((rc & 0xFF) != SQLITE_CORRUPT || db == nullptr) {
    return rc;
  }
  int lastErrno = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &lastErrno) == SQLITE_OK &&
      lastErrno != 0) {
    return SQLITE_IOERR_READ;
  }
  const char* path = sqlite3_db_filename(db, "main");
  struct stat journal;
  if (path != nullptr && path[0] != '\0' &&
      lstat((std::string(path) + "-journal").c_str(), &journal) == 0 && journal.st_size > 0) {
    return SQLITE_IOERR_READ;
  }
  return rc;
}

}  // namespace

ZEPSQLiteConnection::~ZEPSQLiteConnection() { Close(); }

void ZEPSQLiteConnection::Close() {
  // sqlite3_open_v2 hands out a handle even when it fails: closed here too.
  if (_db != nullptr) {
    sqlite3_close_v2(_db);
    _db = nullptr;
  }
}

int ZEPSQLiteConnection::Open(const std::string& path, bool writable, bool create) {
  Close();
  // Links in the directories above the file are followed (settings
  // directories are often reached through one); the file's own place is
  // checked by the caller.
  int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX |
              SQLITE_OPEN_PRIVATECACHE;
  if (writable && create) {
    flags |= SQLITE_OPEN_CREATE;
  }
  const int rc = sqlite3_open_v2(path.c_str(), &_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    return rc;
  }
  Configure();
  return SQLITE_OK;
}

int ZEPSQLiteConnection::OpenInMemory() {
  Close();
  const int rc = sqlite3_open_v2(
      ":memory:", &_db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE,
      nullptr);
  if (rc != SQLITE_OK) {
    return rc;
  }
  Configure();
  return SQLITE_OK;
}

int ZEPSQLiteConnection::OpenSnapshot(const std::string& bytes) {
  int rc = OpenInMemory();
  if (rc != SQLITE_OK) {
    return rc;
  }
  // The bytes stay the caller's: SQLite reads them in place and never
  // writes, grows or frees them.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  return sqlite3_deserialize(_db, "main", data, size, size, SQLITE_DESERIALIZE_READONLY);
}

int ZEPSQLiteConnection::Serialize(std::string* bytes) {
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(_db, "main", &size, 0);
  if (data == nullptr) {
    return SQLITE_NOMEM;
  }
  try {
    bytes->assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    sqlite3_free(data);
    return SQLITE_NOMEM;
  }
  sqlite3_free(data);
  return SQLITE_OK;
}

void ZEPSQLiteConnection::Configure() {
  sqlite3_extended_result_codes(_db, 1);
  sqlite3_db_config(_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  LowerLimits(_db);
  sqlite3_busy_timeout(_db, kBusyTimeoutMilliseconds);
}

int ZEPSQLiteConnection::ReadFileStart(unsigned char* buffer, int size, sqlite3_int64* fileSize) {
  sqlite3_file* file = nullptr;
  int rc = sqlite3_file_control(_db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
  if (rc != SQLITE_OK || file == nullptr || file->pMethods == nullptr) {
    return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
  }
  rc = file->pMethods->xFileSize(file, fileSize);
  if (rc != SQLITE_OK) {
    return rc;
  }
  // SQLite's unix file system reports a file of one byte as empty (a
  // work-around of its own): the file's own size tells an empty file, a new
  // repository, from one that is not. (stat opens no descriptor.)
  struct stat status;
  const char* path = sqlite3_db_filename(_db, "main");
  if (*fileSize == 0 && path != nullptr && path[0] != '\0' && stat(path, &status) == 0) {
    *fileSize = status.st_size;
  }
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  rc = file->pMethods->xRead(file, buffer, size, 0);
  // A file shorter than the buffer reads as far as it goes, zeros after.
  return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;
}

int ZEPSQLiteConnection::Prepare(bool writable) {
  const int rc = Execute("PRAGMA cell_size_check=ON");
  if (rc != SQLITE_OK) {
    return rc;
  }
  // Rollback journal with a full sync at commit: see ZEPSQLiteSettingBackend.h.
  return writable ? Execute("PRAGMA synchronous=FULL") : SQLITE_OK;
}

int ZEPSQLiteConnection::CheckStructure() {
  // A file cut short within a page reads with zeros for the rest, and the
  // pages it lost are seen by no check; every database SQLite writes is a
  // whole number of pages.
  ZEPSQLiteStatement pageSize;
  int rc = Prepare("PRAGMA page_size", &pageSize);
  if (rc != SQLITE_OK) return rc;
  rc = pageSize.Step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  const sqlite3_int64 page = sqlite3_column_int64(pageSize.Handle(), 0);
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = 0;
  if (sqlite3_file_control(_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
      file != nullptr && file->pMethods != nullptr &&
      file->pMethods->xFileSize(file, &size) == SQLITE_OK && page > 0 && size % page != 0) {
    return SQLITE_CORRUPT;
  }
  ZEPSQLiteStatement check;
  rc = Prepare("PRAGMA quick_check(1)", &check);
  if (rc != SQLITE_OK) return rc;
  rc = check.Step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  const unsigned char* verdict = sqlite3_column_text(check.Handle(), 0);
  if (verdict != nullptr && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0) {
    return SQLITE_OK;
  }
  // A page that could not be read is reported as a finding too.
  return ReadFailureOf(_db, SQLITE_CORRUPT);
}

int ZEPSQLiteConnection::Execute(const char* sql) {
  return ReadFailureOf(_db, sqlite3_exec(_db, sql, nullptr, nullptr, nullptr));
}

int ZEPSQLiteConnection::Prepare(const char* sql, ZEPSQLiteStatement* statement) {
  sqlite3_stmt* prepared = nullptr;
  const int rc = sqlite3_prepare_v2(_db, sql, -1, &prepared, nullptr);
  statement->Reset(prepared);
  return ReadFailureOf(_db, rc);
}

ZEPSQLiteStatement::~ZEPSQLiteStatement() { Reset(nullptr); }

void ZEPSQLiteStatement::Reset(sqlite3_stmt* statement) {
  if (_statement != nullptr) {
    sqlite3_finalize(_statement);
  }
  _statement = statement;
}

int ZEPSQLiteStatement::Step() {
  return ReadFailureOf(sqlite3_db_handle(_statement), sqlite3_step(_statement));
}

void ZEPSQLiteStatement::Rewind() {
  sqlite3_reset(_statement);
  sqlite3_clear_bindings(_statement);
}
