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

  // Opens the file read-write when `writable` (creating it when `create`
  // too), else read-only, and configures the connection. Runs no statement
  // and reads nothing yet, so nothing (no journal beside the file) has
  // been applied to the file. Returns a SQLite result code.
  int Open(const std::string& path, bool writable, bool create = false);
  // Opens an empty database in memory, configured as Open does.
  int OpenInMemory();
  // Opens `bytes` (a whole file's content, kept by the caller while the
  // connection is open) as a read-only database in memory: what a snapshot
  // of a file is read from, with no lock and no file beside it.
  int OpenSnapshot(const std::string& bytes);
  // The whole database as the bytes of a file.
  int Serialize(std::string* bytes);
  // Reads the first `size` bytes of the open file through SQLite's own file
  // handle (a descriptor of our own, once closed, would drop the locks
  // other connections of this process hold on the file), and its size (a
  // file of one byte counts as one byte, although SQLite reports it as
  // empty). A shorter file fills the rest with zeros. Returns a SQLite
  // result code.
  int ReadFileStart(unsigned char* buffer, int size, sqlite3_int64* fileSize);
  // The settings every use needs; the first statements, run after the file
  // was recognised.
  int Prepare(bool writable);
  void Close();
  int Execute(const char* sql);
  int Prepare(const char* sql, ZEPSQLiteStatement* statement);
  // Checks the structure of the whole file (a whole number of pages; the
  // pages, their cells and the free list, without comparing indexes to
  // tables): SQLITE_OK when sound,
  // else SQLITE_CORRUPT, or a read failure when one caused it. Reading every
  // row does not see a page whose cells overlap its free space, which the
  // next write into that page would overwrite.
  int CheckStructure();
  sqlite3* Handle() const { return _db; }

 private:
  // The defensive settings and lowered limits every connection gets.
  void Configure();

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
