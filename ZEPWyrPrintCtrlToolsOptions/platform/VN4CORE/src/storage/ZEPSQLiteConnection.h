// A SQLite connection opened for one storage operation and closed with it.
//
// Every file is opened defensively, as files from other people's directories
// (an administrator's level) may be: SQLITE_DBCONFIG_DEFENSIVE, no triggers,
// views or untrusted schema functions, no extension loading, cell size
// checks, and limits lowered to what a settings file needs.
#ifndef ZEPSQLiteConnection_h
#define ZEPSQLiteConnection_h

#include <sqlite3.h>

#include <string>

class ZEPSQLiteStatement;

class ZEPSQLiteConnection {
 public:
  ZEPSQLiteConnection() = default;
  ZEPSQLiteConnection(const ZEPSQLiteConnection&) = delete;
  ZEPSQLiteConnection& operator=(const ZEPSQLiteConnection&) = delete;
  ~ZEPSQLiteConnection();

  // Opens an existing file (never creates one, never through a symbolic
  // link): read-write when `writable`, else read-only. Returns a SQLite
  // result code.
  int Open(const std::string& path, bool writable);
  void Close();
  int Execute(const char* sql);
  int Prepare(const char* sql, ZEPSQLiteStatement* statement);
  sqlite3* Handle() const { return _db; }

 private:
  sqlite3* _db = nullptr;
};

class ZEPSQLiteStatement {
 public:
  ZEPSQLiteStatement() = default;
  ZEPSQLiteStatement(const ZEPSQLiteStatement&) = delete;
  ZEPSQLiteStatement& operator=(const ZEPSQLiteStatement&) = delete;
  ~ZEPSQLiteStatement();

  void Reset(sqlite3_stmt* statement);
  sqlite3_stmt* Handle() const { return _statement; }
  // Steps once: SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Resets for another run with new bindings.
  void Rewind();

 private:
  sqlite3_stmt* _statement = nullptr;
};

#endif
