// The SQLite storage of repository files (format and durability told in
// ZEPSettingStorage.h).
#include <sys/stat.h>

#include <memory>

#include "ZEPSettingStorage.h"
#include "storage/ZEPSQLiteConnection.h"
#include "storage/ZEPSQLiteSettingSchema.h"
#include "storage/ZEPSettingFileSystem.h"
#include "settings/ZEPSettingLayerMerge.h"

namespace {

bool IsPermissionFailure(int sqliteCode) {
  const int primary = sqliteCode & 0xFF;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

class ZEPSQLiteSettingStorage final : public ZEPSettingStorage {
 public:
  HRESULT Read(const std::string& directory, const std::string& name,
               ZEPSettingLayerContent* content) override;
  HRESULT ReadReference(const std::string& directory, const std::string& name,
                        ZEPSettingLayerContent* content) override;
  HRESULT Write(const std::string& directory, const std::string& name,
                const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                ZEPSettingLayerContent* contentAfter) override;

 private:
  HRESULT ReadFile(const std::string& directory, const std::string& name, bool mayWrite,
                   ZEPSettingLayerContent* content);
};

// Recognises the file just opened before any statement runs on it (see
// ZEPCheckSettingFileHeader), through the connection's own file handle.
HRESULT CheckOpenedFile(ZEPSQLiteConnection& connection, HRESULT (*failure)(int)) {
  unsigned char header[16];
  sqlite3_int64 size = 0;
  const int rc = connection.ReadFileStart(header, sizeof header, &size);
  if (rc != SQLITE_OK) {
    return failure(rc);
  }
  return ZEPCheckSettingFileHeader(header, size);
}

HRESULT ZEPSQLiteSettingStorage::Read(const std::string& directory, const std::string& name,
                                      ZEPSettingLayerContent* content) {
  return ReadFile(directory, name, true, content);
}

HRESULT ZEPSQLiteSettingStorage::ReadReference(const std::string& directory,
                                               const std::string& name,
                                               ZEPSettingLayerContent* content) {
  return ReadFile(directory, name, false, content);
}

HRESULT ZEPSQLiteSettingStorage::ReadFile(const std::string& directory, const std::string& name,
                                          bool mayWrite, ZEPSettingLayerContent* content) {
  content->clear();
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  switch (ZEPProbeSettingFile(path)) {
    case ZEPSettingFileState::Missing:
      return S_FALSE;
    case ZEPSettingFileState::NotAFile:
      return ZEP_E_REPOSITORY_CORRUPT;
    case ZEPSettingFileState::Unknown:
      return ZEP_E_REPOSITORY_READ;
    case ZEPSettingFileState::Regular:
      break;
  }
  // The own file read-write when allowed, so that a save interrupted by a
  // crash (a hot journal) is rolled back here; a read-only connection could
  // not read the file then. Other people's files (an administrator's) only
  // read-only: they are never changed, and one left with a hot journal is
  // reported as unreadable until its owner opens it.
  ZEPSQLiteConnection connection;
  bool writable = mayWrite;
  int rc = connection.Open(path, writable);
  if (writable && rc != SQLITE_OK && IsPermissionFailure(rc)) {
    writable = false;
    rc = connection.Open(path, writable);
  }
  if (rc != SQLITE_OK) {
    if (ZEPProbeSettingFile(path) == ZEPSettingFileState::Missing) {
      return S_FALSE;  // gone meanwhile
    }
    return ZEPSettingReadFailure(rc);
  }
  // SQLite may write to the file once a statement runs (rolling back a
  // journal found beside it): only what may be a database goes on.
  HRESULT hr = CheckOpenedFile(connection, ZEPSettingReadFailure);
  if (hr != S_OK) {
    return hr;
  }
  rc = connection.Prepare(writable);
  if (rc == SQLITE_OK) {
    rc = connection.Execute("BEGIN");
  }
  if (rc != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  bool isNew = false;
  hr = ZEPReadSettingFile(connection, content, &isNew);
  connection.Execute("COMMIT");
  return hr;
}

HRESULT ZEPSQLiteSettingStorage::Write(const std::string& directory, const std::string& name,
                                       const std::vector<ZEPSettingChange>& changes,
                                       bool replaceAll, ZEPSettingLayerContent* contentAfter) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return ZEP_E_BAD_REPOSITORY_NAME;
  }
  HRESULT hr = ZEPEnsureSettingDirectory(directory);
  if (ZEP_FAILED(hr)) {
    return hr;
  }
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  bool create = false;
  switch (ZEPProbeSettingFile(path)) {
    case ZEPSettingFileState::Regular:
      break;
    case ZEPSettingFileState::NotAFile:
      return ZEP_E_REPOSITORY_CORRUPT;
    case ZEPSettingFileState::Unknown:
      return ZEP_E_REPOSITORY_WRITE;
    case ZEPSettingFileState::Missing:
      create = true;
      break;
  }
  // SQLite creates the file itself: no descriptor of ours is ever opened
  // (and closed) on it, which would drop the locks other connections of
  // this process hold on it. It is made owner-only by its name before
  // anything is written to it (the directory is owner-only already).
  ZEPSQLiteConnection connection;
  int rc = connection.Open(path, true, create);
  if (rc != SQLITE_OK) {
    return ZEPSettingWriteFailure(rc);
  }
  if (create && chmod(path.c_str(), 0600) != 0) {
    return ZEP_E_REPOSITORY_WRITE;
  }
  hr = CheckOpenedFile(connection, ZEPSettingWriteFailure);
  if (hr != S_OK) {
    return hr;
  }
  rc = connection.Prepare(true);
  if (rc != SQLITE_OK) {
    return ZEPSettingWriteFailure(rc);
  }
  // Taken as a writer from the start: a read transaction upgraded later
  // could fail at once with SQLITE_BUSY, whatever the busy timeout.
  rc = connection.Execute("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    return ZEPSettingWriteFailure(rc);
  }
  ZEPSettingLayerContent content;
  bool isNew = false;
  hr = ZEPReadSettingFile(connection, &content, &isNew);
  if (ZEP_SUCCEEDED(hr)) {
    rc = isNew ? ZEPCreateSettingSchema(connection) : SQLITE_OK;
    if (rc == SQLITE_OK) {
      rc = ZEPWriteSettingChanges(connection, changes, replaceAll);
    }
    if (rc == SQLITE_OK) {
      rc = connection.Execute("COMMIT");
    }
    if (rc != SQLITE_OK) {
      hr = ZEPSettingWriteFailure(rc);
    }
  }
  if (ZEP_FAILED(hr)) {
    // Nothing reaches the file; a failed COMMIT leaves the transaction open.
    if (!sqlite3_get_autocommit(connection.Handle())) {
      connection.Execute("ROLLBACK");
    }
    return hr;
  }
  if (contentAfter != nullptr) {
    if (replaceAll) {
      content.clear();
    }
    ZEPApplySettingChanges(content, changes);
    *contentAfter = std::move(content);
  }
  return S_OK;
}

}  // namespace

std::shared_ptr<ZEPSettingStorage> ZEPMakeSQLiteSettingStorage() {
  return std::make_shared<ZEPSQLiteSettingStorage>();
}
