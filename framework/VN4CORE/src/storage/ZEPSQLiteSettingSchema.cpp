#include "storage/ZEPSQLiteSettingSchema.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "ZEPSettingLimits.h"
#include "core/ZEPUtf.h"

namespace {

constexpr int kApplicationId = 0x5A455053;  // "ZEPS"
// Version 2 added the records of saves; version 1 files are read too.
constexpr int kSchemaVersion = 2;
constexpr int kOldestSchemaVersion = 1;

enum StoredKind : int { kKindNone = 0, kKindIntegers = 1, kKindStrings = 2 };

bool IsBusy(int sqliteCode) {
  const int primary = sqliteCode & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int ReadPragmaInteger(ZEPSQLiteConnection& connection, const char* sql, int* value) {
  ZEPSQLiteStatement statement;
  int rc = connection.Prepare(sql, &statement);
  if (rc != SQLITE_OK) {
    return rc;
  }
  rc = statement.Step();
  if (rc != SQLITE_ROW) {
    return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  }
  *value = sqlite3_column_int(statement.Handle(), 0);
  return SQLITE_OK;
}

// A text column as a string; false when the column is not text or holds a
// NUL, which no value written by us can.
bool ColumnText(sqlite3_stmt* statement, int column, std::string* text) {
  if (sqlite3_column_type(statement, column) != SQLITE_TEXT) {
    return false;
  }
  const unsigned char* bytes = sqlite3_column_text(statement, column);
  const int length = sqlite3_column_bytes(statement, column);
  if (bytes == nullptr && length != 0) {
    return false;
  }
  text->assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return std::memchr(text->data(), '\0', text->size()) == nullptr;
}

HRESULT ReadSettings(ZEPSQLiteConnection& connection, ZEPSettingLayerContent* content,
                     ZEPSettingForeignBytes& budget) {
  ZEPSQLiteStatement statement;
  int rc = connection.Prepare("SELECT key, kind, locked FROM setting", &statement);
  if (rc != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  while ((rc = statement.Step()) == SQLITE_ROW) {
    sqlite3_stmt* row = statement.Handle();
    std::string key;
    if (!ColumnText(row, 0, &key) || sqlite3_column_type(row, 1) != SQLITE_INTEGER ||
        sqlite3_column_type(row, 2) != SQLITE_INTEGER) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    const sqlite3_int64 kind = sqlite3_column_int64(row, 1);
    const sqlite3_int64 locked = sqlite3_column_int64(row, 2);
    if ((kind != kKindNone && kind != kKindIntegers && kind != kKindStrings) ||
        (locked != 0 && locked != 1)) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    if (budget.IsForeign(key) && !budget.SpendKey(key)) {
      return ZEP_E_LEVEL_FOREIGN_KEYS;
    }
    ZEPSettingEntry entry;
    entry.locked = locked == 1;
    if (kind == kKindIntegers) {
      entry.value = ZEPSettingValue::OfIntegers({});
    } else if (kind == kKindStrings) {
      entry.value = ZEPSettingValue::OfStrings({});
    }
    (*content)[key] = std::move(entry);
  }
  return rc == SQLITE_DONE ? S_OK : ZEPSettingReadFailure(rc);
}

// The row's columns are taken as values once each (sqlite3_column_value):
// a value row is read with a few calls instead of one guarded call per
// property of each column. The connection belongs to one operation on one
// thread, so the values need no mutex.

// A text value as a string; false when it is not text or holds a NUL, as
// ColumnText.
bool ValueText(sqlite3_value* column, std::string* text) {
  if (sqlite3_value_type(column) != SQLITE_TEXT) {
    return false;
  }
  const unsigned char* bytes = sqlite3_value_text(column);
  const int length = sqlite3_value_bytes(column);
  if (bytes == nullptr && length != 0) {
    return false;
  }
  if (length != 0 && std::memchr(bytes, '\0', static_cast<std::size_t>(length)) != nullptr) {
    return false;
  }
  text->assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return true;
}

// Whether the text value is exactly `text` (without copying it out).
bool ValueIs(sqlite3_value* column, const std::string& text) {
  if (sqlite3_value_type(column) != SQLITE_TEXT) return false;
  const unsigned char* bytes = sqlite3_value_text(column);
  const int length = sqlite3_value_bytes(column);
  return static_cast<std::size_t>(length) == text.size() &&
         (length == 0 || (bytes != nullptr && std::memcmp(bytes, text.data(), text.size()) == 0));
}

// Reads the value rows that `statement` selects (key, position, value, by
// key and position) into the entries of `content`.
HRESULT ReadValueRows(ZEPSQLiteStatement& statement, ZEPSettingLayerContent* content,
                      ZEPSettingForeignBytes* budget = nullptr) {
  int rc;
  std::string key;
  ZEPSettingValue* value = nullptr;
  bool foreign = false;
  while ((rc = statement.Step()) == SQLITE_ROW) {
    sqlite3_stmt* row = statement.Handle();
    sqlite3_value* const keyColumn = sqlite3_column_value(row, 0);
    sqlite3_value* const positionColumn = sqlite3_column_value(row, 1);
    sqlite3_value* const valueColumn = sqlite3_column_value(row, 2);
    if (sqlite3_value_type(positionColumn) != SQLITE_INTEGER) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    // A key's rows come together: the key is copied out once per key, not
    // once per value.
    if (value == nullptr || !ValueIs(keyColumn, key)) {
      std::string rowKey;
      if (!ValueText(keyColumn, &rowKey)) {
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      auto it = content->find(rowKey);
      if (it == content->end() || !it->second.value) {
        return ZEP_E_REPOSITORY_CORRUPT;  // a value without its key, or for a key with none
      }
      key = std::move(rowKey);
      value = &*it->second.value;
      foreign = budget != nullptr && budget->IsForeign(key);
    }
    // Positions run 0, 1, ... without a gap, so the values are whole.
    const std::size_t expected = value->kind == ZEPSettingValue::Kind::Integers
                                     ? value->integers.size()
                                     : value->strings.size();
    if (sqlite3_value_int64(positionColumn) != static_cast<sqlite3_int64>(expected) ||
        expected >= static_cast<std::size_t>(ZEPSettingMaxValuesPerKey)) {
      return ZEP_E_REPOSITORY_CORRUPT;  // a gap, or more values than a key holds
    }
    if (value->kind == ZEPSettingValue::Kind::Integers) {
      if (sqlite3_value_type(valueColumn) != SQLITE_INTEGER) {
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      const sqlite3_int64 number = sqlite3_value_int64(valueColumn);
      if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      if (foreign && !budget->SpendInteger()) return ZEP_E_LEVEL_FOREIGN_KEYS;
      value->integers.push_back(static_cast<int>(number));
    } else {
      std::string text;
      if (!ValueText(valueColumn, &text) ||
          text.size() > static_cast<std::size_t>(ZEPSettingMaxValueBytes)) {
        return ZEP_E_REPOSITORY_CORRUPT;  // not text, or longer than a value holds
      }
      if (foreign && !budget->SpendText(text.size())) return ZEP_E_LEVEL_FOREIGN_KEYS;
      // Checked once here, where the text enters: what the repository hands
      // out is always valid UTF-8, as if it had passed through the string
      // class (which gives U+FFFD for every ill-formed part).
      if (!zeputf::IsValidUtf8(text.data(), text.size())) {
        text = zeputf::SanitizeUtf8(text.c_str());
      }
      value->strings.push_back(std::move(text));
    }
  }
  return rc == SQLITE_DONE ? S_OK : ZEPSettingReadFailure(rc);
}

HRESULT ReadValues(ZEPSQLiteConnection& connection, ZEPSettingLayerContent* content,
                   ZEPSettingForeignBytes& budget) {
  ZEPSQLiteStatement statement;
  const int rc = connection.Prepare(
      "SELECT key, position, value FROM setting_value ORDER BY key, position", &statement);
  if (rc != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  return ReadValueRows(statement, content, &budget);
}

int BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  // No key or value is longer than a value holds; SQLite's own limit leaves
  // room for a whole row beside it (and sqlite3_bind_text takes an int
  // length: a longer text is refused rather than cut).
  if (text.size() > static_cast<std::size_t>(ZEPSettingMaxValueBytes)) {
    return SQLITE_TOOBIG;
  }
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

int RunOnce(ZEPSQLiteStatement& statement) {
  const int rc = statement.Step();
  statement.Rewind();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A statement prepared on its first use: a save prepares only the
// statements that the changes it writes need.
class LazyStatement {
 public:
  LazyStatement(ZEPSQLiteConnection& connection, const char* sql)
      : _connection(connection), _sql(sql) {}

  // The prepared statement, or null with *rc set to the failure.
  sqlite3_stmt* Get(int* rc) {
    if (_statement.Handle() == nullptr) {
      *rc = _connection.Prepare(_sql, &_statement);
      if (*rc != SQLITE_OK) return nullptr;
    }
    return _statement.Handle();
  }
  ZEPSQLiteStatement& Statement() { return _statement; }

 private:
  ZEPSQLiteConnection& _connection;
  const char* const _sql;
  ZEPSQLiteStatement _statement;
};

int StoredKindOf(const ZEPSettingEntry& entry) {
  if (!entry.value) return kKindNone;
  return entry.value->kind == ZEPSettingValue::Kind::Integers ? kKindIntegers : kKindStrings;
}

// Runs `statement` once with the key bound as its only parameter.
int RunForKey(LazyStatement& statement, const std::string& key) {
  int rc = SQLITE_OK;
  sqlite3_stmt* handle = statement.Get(&rc);
  if (handle == nullptr) return rc;
  if ((rc = BindText(handle, 1, key)) != SQLITE_OK) return rc;
  return RunOnce(statement.Statement());
}

std::size_t ValueSize(const ZEPSettingValue& value) {
  return value.kind == ZEPSettingValue::Kind::Integers ? value.integers.size()
                                                       : value.strings.size();
}

// Inserts the rows of `value`'s positions from `from` on.
int InsertValues(LazyStatement& insertValue, const std::string& key, const ZEPSettingValue& value,
                 std::size_t from) {
  const bool integers = value.kind == ZEPSettingValue::Kind::Integers;
  const std::size_t size = ValueSize(value);
  if (from >= size) return SQLITE_OK;
  int rc = SQLITE_OK;
  sqlite3_stmt* insert = insertValue.Get(&rc);
  if (insert == nullptr) return rc;
  for (std::size_t position = from; position < size; ++position) {
    if ((rc = BindText(insert, 1, key)) != SQLITE_OK ||
        (rc = sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(position))) != SQLITE_OK ||
        (rc = integers ? sqlite3_bind_int(insert, 3, value.integers[position])
                       : BindText(insert, 3, value.strings[position])) != SQLITE_OK ||
        (rc = RunOnce(insertValue.Statement())) != SQLITE_OK) {
      return rc;
    }
  }
  return SQLITE_OK;
}

// Inserts the key's row and, when `withValues`, one row per value.
int InsertEntry(LazyStatement& insertSetting, LazyStatement& insertValue, const std::string& key,
                const ZEPSettingEntry& entry, bool withRow, bool withValues) {
  int rc = SQLITE_OK;
  if (withRow) {
    sqlite3_stmt* row = insertSetting.Get(&rc);
    if (row == nullptr) return rc;
    if ((rc = BindText(row, 1, key)) != SQLITE_OK ||
        (rc = sqlite3_bind_int(row, 2, StoredKindOf(entry))) != SQLITE_OK ||
        (rc = sqlite3_bind_int(row, 3, entry.locked ? 1 : 0)) != SQLITE_OK ||
        (rc = RunOnce(insertSetting.Statement())) != SQLITE_OK) {
      return rc;
    }
  }
  if (!withValues || !entry.value) return SQLITE_OK;
  return InsertValues(insertValue, key, *entry.value, 0);
}

// Rewrites the value rows of a key whose file value `was` has the same kind
// as `value`: the positions both have are updated in place (as the file's
// rows are there, one each), those past the new end deleted, new ones
// inserted. A value mostly keeps its size, so its rows stay where they are.
int RewriteValues(ZEPSQLiteConnection& connection, LazyStatement& updateValue,
                  LazyStatement& deleteValuesFrom, LazyStatement& insertValue,
                  const std::string& key, const ZEPSettingValue& was,
                  const ZEPSettingValue& value) {
  const std::size_t before = ValueSize(was);
  const std::size_t after = ValueSize(value);
  const bool integers = value.kind == ZEPSettingValue::Kind::Integers;
  int rc = SQLITE_OK;
  const std::size_t common = before < after ? before : after;
  if (common > 0) {
    sqlite3_stmt* update = updateValue.Get(&rc);
    if (update == nullptr) return rc;
    for (std::size_t position = 0; position < common; ++position) {
      if ((rc = BindText(update, 1, key)) != SQLITE_OK ||
          (rc = sqlite3_bind_int64(update, 2, static_cast<sqlite3_int64>(position))) != SQLITE_OK ||
          (rc = integers ? sqlite3_bind_int(update, 3, value.integers[position])
                         : BindText(update, 3, value.strings[position])) != SQLITE_OK ||
          (rc = RunOnce(updateValue.Statement())) != SQLITE_OK) {
        return rc;
      }
      // The row was read in this transaction: one row changes, or the file
      // is not what was read.
      if (sqlite3_changes(connection.Handle()) != 1) return SQLITE_CORRUPT;
    }
  }
  if (before > after) {
    sqlite3_stmt* trim = deleteValuesFrom.Get(&rc);
    if (trim == nullptr) return rc;
    if ((rc = BindText(trim, 1, key)) != SQLITE_OK ||
        (rc = sqlite3_bind_int64(trim, 2, static_cast<sqlite3_int64>(after))) != SQLITE_OK ||
        (rc = RunOnce(deleteValuesFrom.Statement())) != SQLITE_OK) {
      return rc;
    }
  }
  return InsertValues(insertValue, key, value, before);
}

const char kDeleteValues[] = "DELETE FROM setting_value WHERE key = ?1";
const char kDeleteSetting[] = "DELETE FROM setting WHERE key = ?1";
const char kInsertSetting[] = "INSERT INTO setting(key, kind, locked) VALUES (?1, ?2, ?3)";
const char kInsertValue[] = "INSERT INTO setting_value(key, position, value) VALUES (?1, ?2, ?3)";
const char kUpdateValue[] = "UPDATE setting_value SET value = ?3 WHERE key = ?1 AND position = ?2";
const char kDeleteValuesFrom[] = "DELETE FROM setting_value WHERE key = ?1 AND position >= ?2";

}  // namespace

HRESULT ZEPSettingReadFailure(int sqliteCode) {
  if (IsBusy(sqliteCode)) {
    return ZEP_E_REPOSITORY_BUSY;
  }
  switch (sqliteCode & 0xFF) {
    case SQLITE_NOMEM:
      return E_OUTOFMEMORY;
    // The file could not be reached or read (on a read-only connection also
    // a journal left by a crash that only a writer may roll back): nothing
    // says its content is bad.
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_READONLY:
      return ZEP_E_REPOSITORY_READ;
    default:
      return ZEP_E_REPOSITORY_CORRUPT;
  }
}

HRESULT ZEPSettingWriteFailure(int sqliteCode) {
  const int primary = sqliteCode & 0xFF;
  if (IsBusy(sqliteCode)) {
    return ZEP_E_REPOSITORY_BUSY;
  }
  if (primary == SQLITE_NOMEM) {
    return E_OUTOFMEMORY;
  }
  if (primary == SQLITE_FULL) {
    return ZEP_E_DISK_FULL;
  }
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  return ZEP_E_REPOSITORY_WRITE;
}

HRESULT ZEPReadSettingFile(ZEPSQLiteConnection& connection, ZEPSettingLayerContent* content,
                           ZEPSettingFileFacts* facts, const std::set<std::string>* keysInUse) {
  content->clear();
  *facts = ZEPSettingFileFacts();
  int applicationId = 0;
  int version = 0;
  int rc = ReadPragmaInteger(connection, "PRAGMA application_id", &applicationId);
  if (rc == SQLITE_OK) {
    rc = ReadPragmaInteger(connection, "PRAGMA user_version", &version);
  }
  // A file whose rows all read (or that holds nothing) may still be damaged
  // where a save would write next; such a file is refused before anything
  // is handed out or written.
  if (rc == SQLITE_OK) {
    rc = connection.CheckStructure();
  }
  if (rc != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  if (applicationId == 0 && version == 0) {
    // Unmarked: ours only when nothing at all is in it yet.
    int objects = 0;
    rc = ReadPragmaInteger(connection, "SELECT count(*) FROM sqlite_schema", &objects);
    if (rc != SQLITE_OK) {
      return ZEPSettingReadFailure(rc);
    }
    if (objects != 0) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    facts->isNew = true;
    facts->schemaVersion = kSchemaVersion;
    return S_OK;
  }
  if (applicationId != kApplicationId) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  if (version < kOldestSchemaVersion || version > kSchemaVersion) {
    return version > kSchemaVersion ? ZEP_E_REPOSITORY_SCHEMA : ZEP_E_REPOSITORY_CORRUPT;
  }
  facts->schemaVersion = version;
  ZEPSettingForeignBytes budget(keysInUse);
  HRESULT hr = ReadSettings(connection, content, budget);
  if (ZEP_SUCCEEDED(hr)) {
    hr = ReadValues(connection, content, budget);
  }
  std::vector<ZEPSettingFileRecord> newest;
  if (ZEP_SUCCEEDED(hr)) {
    hr = ZEPReadSettingRecords(connection, version, 1, &newest);
  }
  if (ZEP_FAILED(hr)) {
    content->clear();
    *facts = ZEPSettingFileFacts();
    return hr;
  }
  if (!newest.empty()) facts->last = std::move(newest.front());
  ZEPNormalizeSettingLayer(*content);
  // The values grew one by one: what they hold is what they keep, which
  // matters for a list of many strings kept for the whole process.
  for (auto& item : *content) {
    if (!item.second.value) continue;
    item.second.value->strings.shrink_to_fit();
    item.second.value->integers.shrink_to_fit();
  }
  return S_OK;
}

HRESULT ZEPReadSettingEntries(ZEPSQLiteConnection& connection, const std::vector<std::string>& keys,
                              int version, ZEPSettingLayerContent* content,
                              ZEPSettingFileFacts* facts) {
  content->clear();
  *facts = ZEPSettingFileFacts();
  int rc = SQLITE_OK;
  if (version < kOldestSchemaVersion || version > kSchemaVersion) {
    return version > kSchemaVersion ? ZEP_E_REPOSITORY_SCHEMA : ZEP_E_REPOSITORY_CORRUPT;
  }
  facts->schemaVersion = version;
  ZEPSQLiteStatement setting, values;
  if ((rc = connection.Prepare("SELECT kind, locked FROM setting WHERE key = ?1", &setting)) !=
          SQLITE_OK ||
      (rc = connection.Prepare("SELECT key, position, value FROM setting_value WHERE key = ?1 "
                               "ORDER BY position",
                               &values)) != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  for (const std::string& key : keys) {
    if ((rc = BindText(setting.Handle(), 1, key)) != SQLITE_OK) {
      return ZEPSettingReadFailure(rc);
    }
    rc = setting.Step();
    if (rc == SQLITE_DONE) {
      setting.Rewind();
      continue;
    }
    if (rc != SQLITE_ROW) {
      return ZEPSettingReadFailure(rc);
    }
    sqlite3_stmt* row = setting.Handle();
    const sqlite3_int64 kind = sqlite3_column_int64(row, 0);
    const sqlite3_int64 locked = sqlite3_column_int64(row, 1);
    if ((kind != kKindNone && kind != kKindIntegers && kind != kKindStrings) ||
        (locked != 0 && locked != 1)) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    ZEPSettingEntry entry;
    entry.locked = locked == 1;
    if (kind == kKindIntegers) entry.value = ZEPSettingValue::OfIntegers({});
    if (kind == kKindStrings) entry.value = ZEPSettingValue::OfStrings({});
    setting.Rewind();
    (*content)[key] = std::move(entry);
    if (kind == kKindNone) continue;
    if ((rc = BindText(values.Handle(), 1, key)) != SQLITE_OK) {
      return ZEPSettingReadFailure(rc);
    }
    const HRESULT hr = ReadValueRows(values, content);
    values.Rewind();
    if (ZEP_FAILED(hr)) return hr;
  }
  return S_OK;
}

namespace {

const char kRecordSchema[] =
    "CREATE TABLE save_record("
    "  version INTEGER NOT NULL PRIMARY KEY CHECK (version > 0),"
    "  time TEXT NOT NULL,"
    "  user TEXT NOT NULL,"
    "  host TEXT NOT NULL,"
    "  key_count INTEGER NOT NULL CHECK (key_count >= 0)"
    ") STRICT;"
    "CREATE TABLE save_record_key("
    "  version INTEGER NOT NULL,"
    "  position INTEGER NOT NULL CHECK (position >= 0),"
    "  key TEXT NOT NULL,"
    "  PRIMARY KEY (version, position)"
    ") STRICT, WITHOUT ROWID;";

}  // namespace

int ZEPUpgradeSettingSchema(ZEPSQLiteConnection& connection) {
  const int rc = connection.Execute(kRecordSchema);
  return rc != SQLITE_OK ? rc : connection.Execute("PRAGMA user_version = 2;");
}

namespace {

HRESULT ReadRecords(ZEPSQLiteConnection& connection, int schemaVersion, std::size_t limit,
                    std::vector<ZEPSettingFileRecord>* records) {
  if (schemaVersion < 2 || limit == 0) {
    return S_OK;
  }
  ZEPSQLiteStatement statement, keys;
  int rc = connection.Prepare(
      "SELECT version, time, user, host, key_count FROM save_record ORDER BY version DESC "
      "LIMIT ?1",
      &statement);
  if (rc == SQLITE_OK) {
    rc = connection.Prepare(
        "SELECT position, key FROM save_record_key WHERE version = ?1 "
        "ORDER BY position",
        &keys);
  }
  if (rc != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  const sqlite3_int64 rows = limit > static_cast<std::size_t>(ZEPSettingKeptRecords)
                                 ? static_cast<sqlite3_int64>(ZEPSettingKeptRecords)
                                 : static_cast<sqlite3_int64>(limit);
  sqlite3_bind_int64(statement.Handle(), 1, rows);
  while ((rc = statement.Step()) == SQLITE_ROW) {
    sqlite3_stmt* row = statement.Handle();
    ZEPSettingFileRecord record;
    if (sqlite3_column_type(row, 0) != SQLITE_INTEGER || !ColumnText(row, 1, &record.time) ||
        !ColumnText(row, 2, &record.user) || !ColumnText(row, 3, &record.host) ||
        sqlite3_column_type(row, 4) != SQLITE_INTEGER) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    record.version = sqlite3_column_int64(row, 0);
    record.keyCount = sqlite3_column_int64(row, 4);
    // Versions count saves from 1, and the next save takes one more: a
    // version below 1, or one with no next, or a negative count of keys,
    // was never written by a save.
    if (record.version < 1 || record.version == std::numeric_limits<std::int64_t>::max() ||
        record.keyCount < 0) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    sqlite3_bind_int64(keys.Handle(), 1, record.version);
    int keyRc;
    while ((keyRc = keys.Step()) == SQLITE_ROW) {
      std::string key;
      if (!ColumnText(keys.Handle(), 1, &key) ||
          record.keys.size() >= static_cast<std::size_t>(ZEPSettingRecordedKeys)) {
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      record.keys.push_back(std::move(key));
    }
    keys.Rewind();
    if (keyRc != SQLITE_DONE) {
      return ZEPSettingReadFailure(keyRc);
    }
    records->push_back(std::move(record));
  }
  return rc == SQLITE_DONE ? S_OK : ZEPSettingReadFailure(rc);
}

}  // namespace

HRESULT ZEPReadSettingRecords(ZEPSQLiteConnection& connection, int schemaVersion, std::size_t limit,
                              std::vector<ZEPSettingFileRecord>* records) {
  records->clear();
  const HRESULT hr = ReadRecords(connection, schemaVersion, limit, records);
  // A record that cannot be read fails the whole history: never a part of it.
  if (ZEP_FAILED(hr)) records->clear();
  return hr;
}

int ZEPWriteSettingRecord(ZEPSQLiteConnection& connection, const ZEPSettingFileRecord& record) {
  ZEPSQLiteStatement insert;
  int rc = connection.Prepare(
      "INSERT INTO save_record(version, time, user, host, key_count) VALUES (?1, ?2, ?3, ?4, ?5)",
      &insert);
  if (rc != SQLITE_OK) {
    return rc;
  }
  sqlite3_bind_int64(insert.Handle(), 1, record.version);
  if ((rc = BindText(insert.Handle(), 2, record.time)) != SQLITE_OK ||
      (rc = BindText(insert.Handle(), 3, record.user)) != SQLITE_OK ||
      (rc = BindText(insert.Handle(), 4, record.host)) != SQLITE_OK ||
      (rc = sqlite3_bind_int64(insert.Handle(), 5, record.keyCount)) != SQLITE_OK ||
      (rc = RunOnce(insert)) != SQLITE_OK) {
    return rc;
  }
  if (!record.keys.empty()) {
    ZEPSQLiteStatement insertKey;
    if ((rc = connection.Prepare("INSERT INTO save_record_key(version, position, key) "
                                 "VALUES (?1, ?2, ?3)",
                                 &insertKey)) != SQLITE_OK) {
      return rc;
    }
    for (std::size_t position = 0; position < record.keys.size(); ++position) {
      sqlite3_bind_int64(insertKey.Handle(), 1, record.version);
      sqlite3_bind_int64(insertKey.Handle(), 2, static_cast<sqlite3_int64>(position));
      if ((rc = BindText(insertKey.Handle(), 3, record.keys[position])) != SQLITE_OK ||
          (rc = RunOnce(insertKey)) != SQLITE_OK) {
        return rc;
      }
    }
  }
  // The newest ZEPSettingKeptRecords stay. (The bound is a number of ours,
  // so it is written into the statement.)
  const sqlite3_int64 newestDropped = record.version - ZEPSettingKeptRecords;
  if (newestDropped < 1) {
    return SQLITE_OK;
  }
  const std::string bound = std::to_string(newestDropped);
  const std::string trim = "DELETE FROM save_record WHERE version <= " + bound +
                           "; DELETE FROM save_record_key WHERE version <= " + bound + ";";
  return connection.Execute(trim.c_str());
}

int ZEPCreateSettingSchema(ZEPSQLiteConnection& connection) {
  static const char kSchema[] =
      "CREATE TABLE setting("
      "  key TEXT NOT NULL PRIMARY KEY,"
      "  kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
      "  locked INTEGER NOT NULL CHECK (locked IN (0, 1))"
      ") STRICT, WITHOUT ROWID;"
      "CREATE TABLE setting_value("
      "  key TEXT NOT NULL,"
      "  position INTEGER NOT NULL CHECK (position >= 0),"
      "  value ANY NOT NULL,"
      "  PRIMARY KEY (key, position)"
      ") STRICT, WITHOUT ROWID;"
      "PRAGMA application_id = 1514491987;"  // kApplicationId
      "PRAGMA user_version = 2;";            // kSchemaVersion
  const int rc = connection.Execute(kSchema);
  return rc != SQLITE_OK ? rc : connection.Execute(kRecordSchema);
}

int ZEPWriteSettingChanges(ZEPSQLiteConnection& connection,
                           const std::vector<ZEPSettingChange>& changes, bool replaceAll) {
  int rc = SQLITE_OK;
  if (replaceAll) {
    rc = connection.Execute("DELETE FROM setting_value; DELETE FROM setting;");
    if (rc != SQLITE_OK) {
      return rc;
    }
  }
  LazyStatement deleteValues(connection, kDeleteValues), deleteSetting(connection, kDeleteSetting),
      insertSetting(connection, kInsertSetting), insertValue(connection, kInsertValue);
  for (const ZEPSettingChange& change : changes) {
    // A bind that fails (a text over the length limit, say) leaves its
    // parameter null: it ends the write with its own code.
    if (!replaceAll) {
      if ((rc = RunForKey(deleteValues, change.key)) != SQLITE_OK ||
          (rc = RunForKey(deleteSetting, change.key)) != SQLITE_OK) {
        return rc;
      }
    }
    const ZEPSettingEntry entry = change.AppliedTo(nullptr);
    if (entry.IsEmpty()) {
      continue;
    }
    if ((rc = InsertEntry(insertSetting, insertValue, change.key, entry, true, true)) !=
        SQLITE_OK) {
      return rc;
    }
  }
  return SQLITE_OK;
}

int ZEPWriteSettingChangesInPlace(ZEPSQLiteConnection& connection,
                                  const std::vector<ZEPSettingChange>& changes,
                                  const ZEPSettingLayerContent& before) {
  LazyStatement deleteValues(connection, kDeleteValues), deleteSetting(connection, kDeleteSetting),
      insertSetting(connection, kInsertSetting), insertValue(connection, kInsertValue),
      updateValue(connection, kUpdateValue), deleteValuesFrom(connection, kDeleteValuesFrom);
  int rc = SQLITE_OK;
  for (const ZEPSettingChange& change : changes) {
    auto found = before.find(change.key);
    const ZEPSettingEntry* was = found != before.end() ? &found->second : nullptr;
    const ZEPSettingEntry entry = change.AppliedTo(was);
    // The file's rows of a part the change leaves out hold already what is
    // to be written: a lock change keeps the value's rows, and a value
    // change keeps the key's row while its kind and lock stay. Rows left
    // alone are pages left unwritten.
    const bool valuesKept = was != nullptr && !change.setsValue;
    const bool rowKept = was != nullptr && !entry.IsEmpty() &&
                         StoredKindOf(*was) == StoredKindOf(entry) && was->locked == entry.locked;
    if (rowKept && !valuesKept && was->value && entry.value) {
      // The same kind of value under the same row: its rows are rewritten.
      if ((rc = RewriteValues(connection, updateValue, deleteValuesFrom, insertValue, change.key,
                              *was->value, *entry.value)) != SQLITE_OK) {
        return rc;
      }
      continue;
    }
    // A bind that fails (a text over the length limit, say) leaves its
    // parameter null: it ends the write with its own code.
    if ((!valuesKept && (rc = RunForKey(deleteValues, change.key)) != SQLITE_OK) ||
        (!rowKept && (rc = RunForKey(deleteSetting, change.key)) != SQLITE_OK)) {
      return rc;
    }
    if (entry.IsEmpty()) {
      continue;
    }
    if ((rc = InsertEntry(insertSetting, insertValue, change.key, entry, !rowKept, !valuesKept)) !=
        SQLITE_OK) {
      return rc;
    }
  }
  return SQLITE_OK;
}
