#include "storage/ZEPSQLiteSettingSchema.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "ZEPSettingLimits.h"
#include "core/ZEPUtf.h"
#include "storage/ZEPSettingHistory.h"
#include "storage/ZEPStructureCheckNote.h"

namespace {

constexpr int kApplicationId = 0x5A455053;  // "ZEPS"
// Version 2 added the records of saves, version 3 the values they changed
// and the reasons of locks; files of versions 1 and 2 are read too.
constexpr int kSchemaVersion = 3;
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

// Attaches the reasons `statement` selects (key, reason) to the locked
// entries of `content`; a reason of a key that is not locked, or that no
// lock reason can be, is not one we wrote.
HRESULT ReadReasonRows(ZEPSQLiteStatement& statement, ZEPSettingLayerContent* content,
                       ZEPSettingForeignBytes* budget = nullptr) {
  int rc;
  while ((rc = statement.Step()) == SQLITE_ROW) {
    sqlite3_stmt* row = statement.Handle();
    std::string key, reason;
    if (!ColumnText(row, 0, &key) || !ColumnText(row, 1, &reason) ||
        !ZEPIsStorableLockReason(reason.c_str(), reason.size())) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    auto it = content->find(key);
    if (it == content->end() || !it->second.locked || reason.empty()) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    if (budget != nullptr && budget->IsForeign(key) && !budget->SpendText(reason.size())) {
      return ZEP_E_LEVEL_FOREIGN_KEYS;
    }
    it->second.lockReason = std::move(reason);
  }
  return rc == SQLITE_DONE ? S_OK : ZEPSettingReadFailure(rc);
}

HRESULT ReadReasons(ZEPSQLiteConnection& connection, ZEPSettingLayerContent* content,
                    ZEPSettingForeignBytes& budget) {
  ZEPSQLiteStatement statement;
  const int rc = connection.Prepare("SELECT key, reason FROM setting_lock_reason", &statement);
  if (rc != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  return ReadReasonRows(statement, content, &budget);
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
const char kDeleteReason[] = "DELETE FROM setting_lock_reason WHERE key = ?1";
const char kInsertReason[] = "INSERT INTO setting_lock_reason(key, reason) VALUES (?1, ?2)";

// The reason a file keeps for an entry: its lock's, when it is locked.
const std::string& StoredReason(const ZEPSettingEntry* entry) {
  static const std::string kNone;
  return entry != nullptr && entry->locked ? entry->lockReason : kNone;
}

int InsertReason(LazyStatement& insertReason, const std::string& key, const std::string& reason) {
  if (reason.empty()) return SQLITE_OK;
  int rc = SQLITE_OK;
  sqlite3_stmt* insert = insertReason.Get(&rc);
  if (insert == nullptr) return rc;
  if ((rc = BindText(insert, 1, key)) != SQLITE_OK ||
      (rc = BindText(insert, 2, reason)) != SQLITE_OK) {
    return rc;
  }
  return RunOnce(insertReason.Statement());
}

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
                           ZEPSettingFileFacts* facts, const std::set<std::string>* keysInUse,
                           bool checkUnlessNoted) {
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
    rc = checkUnlessNoted ? ZEPCheckStructureUnlessNoted(connection) : connection.CheckStructure();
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
  if (ZEP_SUCCEEDED(hr) && version >= 3) {
    hr = ReadReasons(connection, content, budget);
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
  ZEPSQLiteStatement setting, values, reason;
  if ((rc = connection.Prepare("SELECT kind, locked FROM setting WHERE key = ?1", &setting)) !=
          SQLITE_OK ||
      (rc = connection.Prepare("SELECT key, position, value FROM setting_value WHERE key = ?1 "
                               "ORDER BY position",
                               &values)) != SQLITE_OK ||
      (version >= 3 &&
       (rc = connection.Prepare("SELECT key, reason FROM setting_lock_reason WHERE key = ?1",
                                &reason)) != SQLITE_OK)) {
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
    if (locked == 1 && version >= 3) {
      if ((rc = BindText(reason.Handle(), 1, key)) != SQLITE_OK) {
        return ZEPSettingReadFailure(rc);
      }
      const HRESULT hr = ReadReasonRows(reason, content);
      reason.Rewind();
      if (ZEP_FAILED(hr)) return hr;
    }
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

// The records of saves (version 2), in the form of version 3.
const char kRecordSchema[] =
    "CREATE TABLE save_record("
    "  version INTEGER NOT NULL PRIMARY KEY CHECK (version > 0),"
    "  time TEXT NOT NULL,"
    "  user TEXT NOT NULL,"
    "  host TEXT NOT NULL,"
    "  key_count INTEGER NOT NULL CHECK (key_count >= 0),"
    "  values_kept INTEGER NOT NULL DEFAULT 0 CHECK (values_kept IN (0, 1)),"
    "  value_bytes INTEGER NOT NULL DEFAULT 0 CHECK (value_bytes >= 0)"
    ") STRICT;"
    "CREATE TABLE save_record_key("
    "  version INTEGER NOT NULL,"
    "  position INTEGER NOT NULL CHECK (position >= 0),"
    "  key TEXT NOT NULL,"
    "  PRIMARY KEY (version, position)"
    ") STRICT, WITHOUT ROWID;";

// What version 3 added beside them: the values records keep, and the
// reasons of locks.
const char kVersion3Schema[] =
    "CREATE TABLE save_record_change("
    "  version INTEGER NOT NULL,"
    "  position INTEGER NOT NULL CHECK (position >= 0),"
    "  before_state INTEGER NOT NULL CHECK (before_state IN (0, 1, 2, 3)),"
    "  before_locked INTEGER NOT NULL CHECK (before_locked IN (0, 1)),"
    "  before_reason TEXT NOT NULL,"
    "  after_state INTEGER NOT NULL CHECK (after_state IN (0, 1, 2, 3)),"
    "  after_locked INTEGER NOT NULL CHECK (after_locked IN (0, 1)),"
    "  after_reason TEXT NOT NULL,"
    "  shared_start INTEGER NOT NULL CHECK (shared_start >= 0),"
    "  shared_end INTEGER NOT NULL CHECK (shared_end >= 0),"
    "  PRIMARY KEY (version, position)"
    ") STRICT, WITHOUT ROWID;"
    "CREATE TABLE save_record_value("
    "  version INTEGER NOT NULL,"
    "  position INTEGER NOT NULL,"
    "  side INTEGER NOT NULL CHECK (side IN (0, 1)),"
    "  place INTEGER NOT NULL CHECK (place >= 0),"
    "  value ANY NOT NULL,"
    "  PRIMARY KEY (version, position, side, place)"
    ") STRICT, WITHOUT ROWID;"
    "CREATE TABLE setting_lock_reason("
    "  key TEXT NOT NULL PRIMARY KEY,"
    "  reason TEXT NOT NULL"
    ") STRICT, WITHOUT ROWID;";

// The state a recorded side is kept as.
enum RecordedState : int { kAbsent = 0, kLockOnly = 1, kIntegers = 2, kStrings = 3 };

int StateOf(const std::optional<ZEPSettingEntry>& side) {
  if (!side) return kAbsent;
  if (!side->value) return kLockOnly;
  return side->value->kind == ZEPSettingValue::Kind::Integers ? kIntegers : kStrings;
}

// Reads one side of a change row from its columns (state, locked, reason)
// starting at `column`; false when they are not what a save writes.
bool ReadSide(sqlite3_stmt* row, int column, std::optional<ZEPSettingEntry>* side) {
  if (sqlite3_column_type(row, column) != SQLITE_INTEGER ||
      sqlite3_column_type(row, column + 1) != SQLITE_INTEGER) {
    return false;
  }
  const sqlite3_int64 state = sqlite3_column_int64(row, column);
  const sqlite3_int64 locked = sqlite3_column_int64(row, column + 1);
  std::string reason;
  if (!ColumnText(row, column + 2, &reason) || (locked != 0 && locked != 1) ||
      !ZEPIsStorableLockReason(reason.c_str(), reason.size()) || (locked == 0 && !reason.empty())) {
    return false;
  }
  side->reset();
  switch (state) {
    case kAbsent:
      return locked == 0;
    case kLockOnly:
      if (locked != 1) return false;
      side->emplace();
      break;
    case kIntegers:
      side->emplace();
      (*side)->value = ZEPSettingValue::OfIntegers({});
      break;
    case kStrings:
      side->emplace();
      (*side)->value = ZEPSettingValue::OfStrings({});
      break;
    default:
      return false;
  }
  (*side)->locked = locked == 1;
  (*side)->lockReason = std::move(reason);
  return true;
}

// Reads the changes a kept record holds, one per key it names.
HRESULT ReadRecordChanges(ZEPSQLiteStatement& changes, ZEPSQLiteStatement& values,
                          ZEPSettingFileRecord* record) {
  sqlite3_bind_int64(changes.Handle(), 1, record->version);
  int rc;
  while ((rc = changes.Step()) == SQLITE_ROW) {
    sqlite3_stmt* row = changes.Handle();
    ZEPSettingRecordedChange change;
    if (sqlite3_column_type(row, 0) != SQLITE_INTEGER ||
        sqlite3_column_int64(row, 0) != static_cast<sqlite3_int64>(record->changes.size()) ||
        !ReadSide(row, 1, &change.before) || !ReadSide(row, 4, &change.after) ||
        sqlite3_column_type(row, 7) != SQLITE_INTEGER ||
        sqlite3_column_type(row, 8) != SQLITE_INTEGER) {
      changes.Rewind();
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    change.sharedStart = sqlite3_column_int64(row, 7);
    change.sharedEnd = sqlite3_column_int64(row, 8);
    if (change.sharedStart < 0 || change.sharedEnd < 0 ||
        change.sharedStart > ZEPSettingMaxValuesPerKey ||
        change.sharedEnd > ZEPSettingMaxValuesPerKey) {
      changes.Rewind();
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    record->changes.push_back(std::move(change));
  }
  changes.Rewind();
  if (rc != SQLITE_DONE) return ZEPSettingReadFailure(rc);
  // One change per key named, in the same places.
  if (record->changes.size() != record->keys.size()) return ZEP_E_REPOSITORY_CORRUPT;

  sqlite3_bind_int64(values.Handle(), 1, record->version);
  while ((rc = values.Step()) == SQLITE_ROW) {
    sqlite3_stmt* row = values.Handle();
    if (sqlite3_column_type(row, 0) != SQLITE_INTEGER ||
        sqlite3_column_type(row, 1) != SQLITE_INTEGER ||
        sqlite3_column_type(row, 2) != SQLITE_INTEGER) {
      values.Rewind();
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    const sqlite3_int64 position = sqlite3_column_int64(row, 0);
    const sqlite3_int64 side = sqlite3_column_int64(row, 1);
    const sqlite3_int64 place = sqlite3_column_int64(row, 2);
    if (position < 0 || position >= static_cast<sqlite3_int64>(record->changes.size()) ||
        (side != 0 && side != 1)) {
      values.Rewind();
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    ZEPSettingRecordedChange& change = record->changes[static_cast<std::size_t>(position)];
    std::optional<ZEPSettingEntry>& entry = side == 0 ? change.before : change.after;
    if (!entry || !entry->value) {
      values.Rewind();
      return ZEP_E_REPOSITORY_CORRUPT;  // a value of a side that holds none
    }
    ZEPSettingValue& value = *entry->value;
    const bool integers = value.kind == ZEPSettingValue::Kind::Integers;
    const std::size_t size = integers ? value.integers.size() : value.strings.size();
    if (place != static_cast<sqlite3_int64>(size) ||
        size >= static_cast<std::size_t>(ZEPSettingMaxValuesPerKey)) {
      values.Rewind();
      return ZEP_E_REPOSITORY_CORRUPT;  // a gap, or more values than a key holds
    }
    if (integers) {
      const sqlite3_int64 number = sqlite3_column_int64(row, 3);
      if (sqlite3_column_type(row, 3) != SQLITE_INTEGER ||
          number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        values.Rewind();
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      value.integers.push_back(static_cast<int>(number));
    } else {
      std::string text;
      if (!ColumnText(row, 3, &text) ||
          text.size() > static_cast<std::size_t>(ZEPSettingMaxValueBytes)) {
        values.Rewind();
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      if (!zeputf::IsValidUtf8(text.data(), text.size())) {
        text = zeputf::SanitizeUtf8(text.c_str());
      }
      value.strings.push_back(std::move(text));
    }
  }
  values.Rewind();
  return rc == SQLITE_DONE ? S_OK : ZEPSettingReadFailure(rc);
}

HRESULT ReadRecords(ZEPSQLiteConnection& connection, int schemaVersion, std::size_t limit,
                    bool withChanges, std::vector<ZEPSettingFileRecord>* records) {
  if (schemaVersion < 2 || limit == 0) {
    return S_OK;
  }
  const bool valuesKept = schemaVersion >= 3;
  ZEPSQLiteStatement statement, keys, changes, values;
  int rc = connection.Prepare(
      valuesKept ? "SELECT version, time, user, host, key_count, values_kept FROM save_record "
                   "ORDER BY version DESC LIMIT ?1"
                 : "SELECT version, time, user, host, key_count, 0 FROM save_record "
                   "ORDER BY version DESC LIMIT ?1",
      &statement);
  if (rc == SQLITE_OK) {
    rc = connection.Prepare(
        "SELECT position, key FROM save_record_key WHERE version = ?1 "
        "ORDER BY position",
        &keys);
  }
  if (rc == SQLITE_OK && valuesKept && withChanges) {
    rc = connection.Prepare(
        "SELECT position, before_state, before_locked, before_reason, after_state, after_locked, "
        "after_reason, shared_start, shared_end FROM save_record_change WHERE version = ?1 "
        "ORDER BY position",
        &changes);
    if (rc == SQLITE_OK) {
      rc = connection.Prepare(
          "SELECT position, side, place, value FROM save_record_value WHERE version = ?1 "
          "ORDER BY position, side, place",
          &values);
    }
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
        sqlite3_column_type(row, 4) != SQLITE_INTEGER ||
        sqlite3_column_type(row, 5) != SQLITE_INTEGER) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    record.version = sqlite3_column_int64(row, 0);
    record.keyCount = sqlite3_column_int64(row, 4);
    const sqlite3_int64 kept = sqlite3_column_int64(row, 5);
    // Versions count saves from 1, and the next save takes one more: a
    // version below 1, or one with no next, or a negative count of keys,
    // was never written by a save.
    if (record.version < 1 || record.version == std::numeric_limits<std::int64_t>::max() ||
        record.keyCount < 0 || (kept != 0 && kept != 1)) {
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
    if (kept == 1) {
      // A record that keeps its values names every key it changed.
      if (record.keyCount != static_cast<std::int64_t>(record.keys.size())) {
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      if (withChanges) {
        record.valuesKept = true;
        const HRESULT hr = ReadRecordChanges(changes, values, &record);
        if (ZEP_FAILED(hr)) return hr;
      }
    }
    records->push_back(std::move(record));
  }
  return rc == SQLITE_DONE ? S_OK : ZEPSettingReadFailure(rc);
}

int BindSide(sqlite3_stmt* insert, int index, const std::optional<ZEPSettingEntry>& side) {
  int rc;
  if ((rc = sqlite3_bind_int(insert, index, StateOf(side))) != SQLITE_OK ||
      (rc = sqlite3_bind_int(insert, index + 1, side && side->locked ? 1 : 0)) != SQLITE_OK) {
    return rc;
  }
  // Bound without a copy: the text must outlive the statement's run.
  static const std::string kNoReason;
  return BindText(insert, index + 2, side && side->locked ? side->lockReason : kNoReason);
}

// Writes the changes a record keeps: one row per key, one per value kept.
int WriteRecordChanges(ZEPSQLiteConnection& connection, const ZEPSettingFileRecord& record) {
  LazyStatement insertChange(connection,
                             "INSERT INTO save_record_change(version, position, before_state, "
                             "before_locked, before_reason, after_state, after_locked, "
                             "after_reason, shared_start, shared_end) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  LazyStatement insertValue(connection,
                            "INSERT INTO save_record_value(version, position, side, place, value) "
                            "VALUES (?1, ?2, ?3, ?4, ?5)");
  int rc = SQLITE_OK;
  for (std::size_t position = 0; position < record.changes.size(); ++position) {
    const ZEPSettingRecordedChange& change = record.changes[position];
    sqlite3_stmt* insert = insertChange.Get(&rc);
    if (insert == nullptr) return rc;
    sqlite3_bind_int64(insert, 1, record.version);
    sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(position));
    if ((rc = BindSide(insert, 3, change.before)) != SQLITE_OK ||
        (rc = BindSide(insert, 6, change.after)) != SQLITE_OK ||
        (rc = sqlite3_bind_int64(insert, 9, change.sharedStart)) != SQLITE_OK ||
        (rc = sqlite3_bind_int64(insert, 10, change.sharedEnd)) != SQLITE_OK ||
        (rc = RunOnce(insertChange.Statement())) != SQLITE_OK) {
      return rc;
    }
    for (int side = 0; side < 2; ++side) {
      const std::optional<ZEPSettingEntry>& entry = side == 0 ? change.before : change.after;
      if (!entry || !entry->value) continue;
      const ZEPSettingValue& value = *entry->value;
      const bool integers = value.kind == ZEPSettingValue::Kind::Integers;
      const std::size_t size = integers ? value.integers.size() : value.strings.size();
      for (std::size_t place = 0; place < size; ++place) {
        sqlite3_stmt* row = insertValue.Get(&rc);
        if (row == nullptr) return rc;
        sqlite3_bind_int64(row, 1, record.version);
        sqlite3_bind_int64(row, 2, static_cast<sqlite3_int64>(position));
        sqlite3_bind_int(row, 3, side);
        sqlite3_bind_int64(row, 4, static_cast<sqlite3_int64>(place));
        if ((rc = integers ? sqlite3_bind_int(row, 5, value.integers[place])
                           : BindText(row, 5, value.strings[place])) != SQLITE_OK ||
            (rc = RunOnce(insertValue.Statement())) != SQLITE_OK) {
          return rc;
        }
      }
    }
  }
  return SQLITE_OK;
}

// Drops the kept values of the records past the newest ones whose values
// fit in ZEPSettingKeptHistoryBytes, and of every record older than one
// that keeps none (nothing before it can be told). The records stay.
int TrimRecordValues(ZEPSQLiteConnection& connection) {
  ZEPSQLiteStatement records;
  int rc = connection.Prepare(
      "SELECT version, values_kept, value_bytes FROM save_record ORDER BY version DESC", &records);
  if (rc != SQLITE_OK) return rc;
  long long total = 0;
  sqlite3_int64 cut = 0;  // the newest record whose values go, with every older one's
  bool olderKept = false;
  while ((rc = records.Step()) == SQLITE_ROW) {
    sqlite3_stmt* row = records.Handle();
    const sqlite3_int64 version = sqlite3_column_int64(row, 0);
    const bool kept = sqlite3_column_int64(row, 1) == 1;
    if (cut == 0) {
      total += sqlite3_column_int64(row, 2);
      if (!kept || total > ZEPSettingKeptHistoryBytes) cut = version;
    }
    if (cut != 0 && kept) olderKept = true;
  }
  if (rc != SQLITE_DONE) return rc;
  records.Rewind();
  if (cut == 0 || !olderKept) return SQLITE_OK;
  // A number of ours, written into the statement.
  const std::string bound = std::to_string(cut);
  const std::string drop =
      "UPDATE save_record SET values_kept = 0, value_bytes = 0 WHERE version <= " + bound +
      "; DELETE FROM save_record_change WHERE version <= " + bound +
      "; DELETE FROM save_record_value WHERE version <= " + bound + ";";
  return connection.Execute(drop.c_str());
}

}  // namespace

int ZEPUpgradeSettingSchema(ZEPSQLiteConnection& connection, int fromVersion) {
  int rc = SQLITE_OK;
  if (fromVersion < 2) {
    rc = connection.Execute(kRecordSchema);
  } else {
    rc = connection.Execute(
        "ALTER TABLE save_record ADD COLUMN values_kept INTEGER NOT NULL DEFAULT 0 "
        "CHECK (values_kept IN (0, 1));"
        "ALTER TABLE save_record ADD COLUMN value_bytes INTEGER NOT NULL DEFAULT 0 "
        "CHECK (value_bytes >= 0);");
  }
  if (rc == SQLITE_OK) rc = connection.Execute(kVersion3Schema);
  return rc != SQLITE_OK ? rc : connection.Execute("PRAGMA user_version = 3;");
}

HRESULT ZEPReadSettingRecords(ZEPSQLiteConnection& connection, int schemaVersion, std::size_t limit,
                              std::vector<ZEPSettingFileRecord>* records, bool withChanges) {
  records->clear();
  const HRESULT hr = ReadRecords(connection, schemaVersion, limit, withChanges, records);
  // A record that cannot be read fails the whole history: never a part of it.
  if (ZEP_FAILED(hr)) records->clear();
  return hr;
}

int ZEPWriteSettingRecord(ZEPSQLiteConnection& connection, const ZEPSettingFileRecord& record) {
  // Kept with its values while they fit in what the history may take.
  const std::int64_t valueBytes = record.valuesKept ? ZEPRecordValueBytes(record) : 0;
  const bool keepValues = record.valuesKept && valueBytes <= ZEPSettingKeptHistoryBytes;
  ZEPSQLiteStatement insert;
  int rc = connection.Prepare(
      "INSERT INTO save_record(version, time, user, host, key_count, values_kept, value_bytes) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      &insert);
  if (rc != SQLITE_OK) {
    return rc;
  }
  sqlite3_bind_int64(insert.Handle(), 1, record.version);
  if ((rc = BindText(insert.Handle(), 2, record.time)) != SQLITE_OK ||
      (rc = BindText(insert.Handle(), 3, record.user)) != SQLITE_OK ||
      (rc = BindText(insert.Handle(), 4, record.host)) != SQLITE_OK ||
      (rc = sqlite3_bind_int64(insert.Handle(), 5, record.keyCount)) != SQLITE_OK ||
      (rc = sqlite3_bind_int(insert.Handle(), 6, keepValues ? 1 : 0)) != SQLITE_OK ||
      (rc = sqlite3_bind_int64(insert.Handle(), 7, keepValues ? valueBytes : 0)) != SQLITE_OK ||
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
  if (keepValues && (rc = WriteRecordChanges(connection, record)) != SQLITE_OK) {
    return rc;
  }
  // The newest ZEPSettingKeptRecords stay. (The bound is a number of ours,
  // so it is written into the statement.)
  const sqlite3_int64 newestDropped = record.version - ZEPSettingKeptRecords;
  if (newestDropped >= 1) {
    const std::string bound = std::to_string(newestDropped);
    const std::string trim = "DELETE FROM save_record WHERE version <= " + bound +
                             "; DELETE FROM save_record_key WHERE version <= " + bound +
                             "; DELETE FROM save_record_change WHERE version <= " + bound +
                             "; DELETE FROM save_record_value WHERE version <= " + bound + ";";
    if ((rc = connection.Execute(trim.c_str())) != SQLITE_OK) return rc;
  }
  return TrimRecordValues(connection);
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
      "PRAGMA user_version = 3;";            // kSchemaVersion
  int rc = connection.Execute(kSchema);
  if (rc == SQLITE_OK) rc = connection.Execute(kRecordSchema);
  return rc != SQLITE_OK ? rc : connection.Execute(kVersion3Schema);
}

int ZEPWriteSettingChanges(ZEPSQLiteConnection& connection,
                           const std::vector<ZEPSettingChange>& changes, bool replaceAll) {
  int rc = SQLITE_OK;
  if (replaceAll) {
    rc = connection.Execute(
        "DELETE FROM setting_value; DELETE FROM setting; DELETE FROM setting_lock_reason;");
    if (rc != SQLITE_OK) {
      return rc;
    }
  }
  LazyStatement deleteValues(connection, kDeleteValues), deleteSetting(connection, kDeleteSetting),
      insertSetting(connection, kInsertSetting), insertValue(connection, kInsertValue),
      deleteReason(connection, kDeleteReason), insertReason(connection, kInsertReason);
  for (const ZEPSettingChange& change : changes) {
    // A bind that fails (a text over the length limit, say) leaves its
    // parameter null: it ends the write with its own code.
    if (!replaceAll) {
      if ((rc = RunForKey(deleteValues, change.key)) != SQLITE_OK ||
          (rc = RunForKey(deleteSetting, change.key)) != SQLITE_OK ||
          (rc = RunForKey(deleteReason, change.key)) != SQLITE_OK) {
        return rc;
      }
    }
    const ZEPSettingEntry entry = change.AppliedTo(nullptr);
    if (entry.IsEmpty()) {
      continue;
    }
    if ((rc = InsertEntry(insertSetting, insertValue, change.key, entry, true, true)) !=
            SQLITE_OK ||
        (rc = InsertReason(insertReason, change.key, StoredReason(&entry))) != SQLITE_OK) {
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
      updateValue(connection, kUpdateValue), deleteValuesFrom(connection, kDeleteValuesFrom),
      deleteReason(connection, kDeleteReason), insertReason(connection, kInsertReason);
  int rc = SQLITE_OK;
  for (const ZEPSettingChange& change : changes) {
    auto found = before.find(change.key);
    const ZEPSettingEntry* was = found != before.end() ? &found->second : nullptr;
    const ZEPSettingEntry entry = change.AppliedTo(was);
    // The reason's row apart from the key's: written only when it changes.
    const std::string& wasReason = StoredReason(was);
    const std::string& newReason = StoredReason(entry.IsEmpty() ? nullptr : &entry);
    if (wasReason != newReason &&
        ((!wasReason.empty() && (rc = RunForKey(deleteReason, change.key)) != SQLITE_OK) ||
         (rc = InsertReason(insertReason, change.key, newReason)) != SQLITE_OK)) {
      return rc;
    }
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
