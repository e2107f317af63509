// What every benchmark program shares beside the testing library's scratch
// directories and settings environment: numbers from the environment and the
// raw SQLite transactions that serve as the floor of a save.
#ifndef BenchSupport_h
#define BenchSupport_h

#include <sqlite3.h>

#include <memory>
#include <string>

namespace zepbench {

// The environment variable as a number, or `fallback` when it is unset or
// not a number.
long EnvironmentNumber(const char* name, long fallback);

// A byte-for-byte copy of a file; false when it cannot be made.
bool CopyFile(const std::string& from, const std::string& to);

// A connection on an existing file with the sync settings of the
// repository's own file: rollback journal (journal_mode=DELETE) and
// synchronous=FULL. Null when the file cannot be opened.
sqlite3* OpenLikeRepository(const std::string& path);

// The floor of saving one changed key: one write transaction that changes
// the single value row of `key` (position 0) to `value`. `statement` is
// that UPDATE prepared on `db`, or null to prepare it for this transaction
// alone. False when any step fails.
bool RawUpdateOneValue(sqlite3* db, sqlite3_stmt* statement, const char* key,
                       const std::string& value);
// The UPDATE that RawUpdateOneValue runs, prepared on `db`.
sqlite3_stmt* PrepareOneValueUpdate(sqlite3* db);

// The same transaction on a connection opened for it and closed after, as
// each save of the repository opens its own.
bool RawUpdateOneValueOpenPerSave(const std::string& path, const char* key,
                                  const std::string& value);

// Two values that differ, so that every round of a save benchmark changes
// the key it saves.
std::string RoundValue(const char* stem, long round);

// The floors of a save, `iterations` raw transactions on `path`, each
// changing `key` to RoundValue(stem, ++*round): on a connection opened per
// save (RawSavesOpenPerSave), or on one kept open with its statement
// prepared once (KeptOpenConnection, opened before the first block so that
// no block pays for it). `round` is the caller's, kept across blocks so that
// every transaction writes a value the key does not hold. False, with
// `error` set, when one failed.
bool RawSavesOpenPerSave(long iterations, const std::string& path, const char* key,
                         const char* stem, long* round, std::string& error);

class KeptOpenConnection {
 public:
  explicit KeptOpenConnection(const std::string& path);
  ~KeptOpenConnection();
  KeptOpenConnection(const KeptOpenConnection&) = delete;
  KeptOpenConnection& operator=(const KeptOpenConnection&) = delete;

  bool ok() const { return _statement != nullptr; }
  bool RawSaves(long iterations, const char* key, const char* stem, long* round,
                std::string& error);

 private:
  sqlite3* _db = nullptr;
  sqlite3_stmt* _statement = nullptr;
};

// The floor of a single-value getter: an object behind a virtual call that
// copies the one string it holds into an out argument. Made in another
// translation unit, so the call is never devirtualised or inlined.
class StringSource {
 public:
  virtual ~StringSource();
  virtual long Get(std::string& out) const = 0;
};
std::unique_ptr<StringSource> MakeStringSource(std::string value);

}  // namespace zepbench

#endif
