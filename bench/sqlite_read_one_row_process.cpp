// The floor of a process reading one setting: `sqlite_read_one_row_process
// FILE` opens the repository file read-only, reads the new printer
// directory's value row into a string and exits. Exits 1 when the row
// cannot be read.
#include <sqlite3.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  sqlite3_stmt* statement = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db,
                         "SELECT value FROM setting_value WHERE key = 'AddPrintersDir' AND "
                         "position = 0",
                         -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (text != nullptr) value.assign(reinterpret_cast<const char*>(text));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value.empty() ? 1 : 0;
}
