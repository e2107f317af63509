// The floor of a process that reads every setting: `sqlite_read_every_row_process
// FILE` opens the repository file read-only and keeps every row of its
// settings (each key's kind and lock, every value) in memory as strings,
// then exits. Exits 1 when the file cannot be read.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// Appends every column of every row of `sql` as text; false on failure.
bool ReadAll(sqlite3* db, const char* sql, std::vector<std::string>& into) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
  const int columns = sqlite3_column_count(statement);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int column = 0; column < columns; ++column) {
      const unsigned char* text = sqlite3_column_text(statement, column);
      into.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  std::vector<std::string> values;
  const bool ok = ReadAll(db, "SELECT key, kind, locked FROM setting", values) &&
                  ReadAll(db, "SELECT key, position, value FROM setting_value", values);
  sqlite3_close(db);
  return ok && !values.empty() ? 0 : 1;
}
