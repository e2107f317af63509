/*
 * Supplies the reference work that benchmarks are compared with, chiefly a one-row SQLite update
 * in a transaction of its own. The update runs on a connection opened just for it or on one kept
 * open with its statement prepared, and both ways meet in RawUpdateOneValue. The save loops
 * advance a counter owned by the caller, which makes the written value differ from one transaction
 * to the next.
 */
#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace zepbench {

long EnvironmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The whole text has to be a number: "12" is accepted, while "12x" stops the conversion at the x
  // and gives the fallback.
  return *end == '\0' ? value : fallback;
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  out << in.rdbuf();
  // Flushing before the state is tested brings out a write error that the buffer would otherwise
  // hide until the destructor.
  out.flush();
  return static_cast<bool>(out);
}

sqlite3* OpenLikeRepository(const std::string& path) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
  // SQLITE_OPEN_NOMUTEX means that two threads must not use the connection at the same time.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

sqlite3_stmt* PrepareOneValueUpdate(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "UPDATE setting_value SET value = ?2 WHERE key = ?1 AND position = 0",
                         -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

bool RawUpdateOneValue(sqlite3* db, sqlite3_stmt* statement, const char* key,
                       const std::string& value) {
  // Stays null when the caller passes a statement, so the finalize at the end frees just the one
  // prepared here; finalizing null does nothing.
  sqlite3_stmt* own = nullptr;
  if (statement == nullptr) {
    own = PrepareOneValueUpdate(db);
    if (own == nullptr) return false;
    statement = own;
  }
  // IMMEDIATE takes the write lock at the start of the transaction instead of at the UPDATE.
  bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok) {
    // SQLITE_STATIC makes SQLite keep the pointers without copying, so `key` and `value` must stay
    // alive until the step is done.
    sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    // A key without a row at position 0 changes nothing, which counts as a failure and is rolled
    // back.
    ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) == 1;
    // A kept statement must be reset before it can take new bindings for the next save.
    sqlite3_reset(statement);
    // The trailing `ok` keeps a failed update reported as false even when its ROLLBACK succeeds.
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }
  sqlite3_finalize(own);
  return ok;
}

bool RawUpdateOneValueOpenPerSave(const std::string& path, const char* key,
                                  const std::string& value) {
  sqlite3* db = OpenLikeRepository(path);
  if (db == nullptr) return false;
  const bool ok = RawUpdateOneValue(db, nullptr, key, value);
  sqlite3_close(db);
  return ok;
}

std::string RoundValue(const char* stem, long round) {
  return std::string(stem) + "/round-" + std::to_string(round);
}

StringSource::~StringSource() = default;

bool RawSavesOpenPerSave(long iterations, const std::string& path, const char* key,
                         const char* stem, long* round, std::string& error) {
  for (long i = 0; i < iterations; ++i) {
    if (!RawUpdateOneValueOpenPerSave(path, key, RoundValue(stem, ++*round))) {
      error = "raw transaction failed";
      return false;
    }
  }
  return true;
}

KeptOpenConnection::KeptOpenConnection(const std::string& path) : _db(OpenLikeRepository(path)) {
  if (_db != nullptr) _statement = PrepareOneValueUpdate(_db);
}

KeptOpenConnection::~KeptOpenConnection() {
  // The statement goes first, because sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  sqlite3_finalize(_statement);
  sqlite3_close(_db);
}

bool KeptOpenConnection::RawSaves(long iterations, const char* key, const char* stem, long* round,
                                  std::string& error) {
  if (!ok()) {
    error = "cannot open the floor file";
    return false;
  }
  for (long i = 0; i < iterations; ++i) {
    if (!RawUpdateOneValue(_db, _statement, key, RoundValue(stem, ++*round))) {
      error = "raw transaction failed";
      return false;
    }
  }
  return true;
}

namespace {

class StoredString final : public StringSource {
 public:
  explicit StoredString(std::string value) : _value(std::move(value)) {}
  long Get(std::string& out) const override {
    out = _value;
    return 0;
  }

 private:
  std::string _value;
};

}  // namespace

std::unique_ptr<StringSource> MakeStringSource(std::string value) {
  return std::make_unique<StoredString>(std::move(value));
}

}  // namespace zepbench
