// The SQLite storage of repository files (format and durability told in
// ZEPSettingStorage.h).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "ZEPSettingStorage.h"
#include "storage/ZEPSQLiteConnection.h"
#include "storage/ZEPRepositoryName.h"
#include "storage/ZEPSQLiteSettingSchema.h"
#include "storage/ZEPSettingLayerChanges.h"
#include "storage/ZEPSettingFileSystem.h"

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
  std::string FailedFile(const std::string& directory, const std::string& name,
                         HRESULT code) override;

 private:
  HRESULT ReadFile(const std::string& directory, const std::string& name, bool mayWrite,
                   ZEPSettingLayerContent* content);
};

// Whether the connection opened the file at `directory`/`name` itself, not
// what a link put in its place since it was probed points to. SQLite answers
// the file's path with every link resolved; links in the directories above
// resolve the same way in `directory`.
bool OpenedTheFileItself(ZEPSQLiteConnection& connection, const std::string& directory,
                         const std::string& name) {
  const char* opened = sqlite3_db_filename(connection.Handle(), "main");
  char* resolved = realpath(directory.c_str(), nullptr);
  if (opened == nullptr || resolved == nullptr) {
    free(resolved);
    return false;
  }
  const std::string expected = ZEPSQLiteSettingFilePath(resolved, name);
  free(resolved);
  return expected == opened;
}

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

std::string ZEPSQLiteSettingStorage::FailedFile(const std::string& directory,
                                                const std::string& name, HRESULT code) {
  if (code == ZEP_E_REPOSITORY_NOT_A_FILE) {
    const std::string obstacle = ZEPSQLiteSettingFileObstacle(directory, name);
    if (!obstacle.empty()) return obstacle;
  }
  return ZEPSQLiteSettingFilePath(directory, name);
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
  // Before anything is opened: a pipe in a journal's place would block the
  // open forever, a link would lead elsewhere.
  if (!ZEPFindSettingFileObstacle(path).empty()) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;
  }
  switch (ZEPProbeSettingFile(path)) {
    case ZEPSettingFileState::Missing:
      return S_FALSE;
    case ZEPSettingFileState::NotAFile:
      return ZEP_E_REPOSITORY_NOT_A_FILE;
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
  // journal found beside it): only our own file, and only what may be a
  // database, goes on.
  if (!OpenedTheFileItself(connection, directory, name)) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;  // a link put in its place meanwhile
  }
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
  if (!ZEPIsPlainRepositoryName(name.c_str())) {
    return ZEP_E_BAD_REPOSITORY_NAME;
  }
  HRESULT hr = ZEPEnsureSettingDirectory(directory);
  if (ZEP_FAILED(hr)) {
    return hr;
  }
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  if (!ZEPFindSettingFileObstacle(path).empty()) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;
  }
  bool create = false;
  switch (ZEPProbeSettingFile(path)) {
    case ZEPSettingFileState::Regular:
      break;
    case ZEPSettingFileState::NotAFile:
      return ZEP_E_REPOSITORY_NOT_A_FILE;
    case ZEPSettingFileState::Unknown:
      return ZEP_E_REPOSITORY_WRITE;
    case ZEPSettingFileState::Missing:
      create = true;
      break;
  }
  // A missing file is made owner-only from its first moment, exclusively and
  // never through a link. Closing a descriptor of ours on a file drops the
  // locks other connections of this process hold on it, so this is done only
  // for a file that did not exist a moment ago: nobody holds a lock on it.
  // (Another process creating it at the same time makes the exclusive
  // creation fail; its file is then opened like any existing one.)
  if (create) {
    const int descriptor = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                                0600);
    if (descriptor >= 0) {
      close(descriptor);
    } else if (errno != EEXIST) {
      return ZEP_E_REPOSITORY_WRITE;
    }
  }
  ZEPSQLiteConnection connection;
  int rc = connection.Open(path, true, false);
  if (rc != SQLITE_OK) {
    return ZEPSettingWriteFailure(rc);
  }
  if (!OpenedTheFileItself(connection, directory, name)) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;  // a link put in its place meanwhile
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
    if (replaceAll) {
      content.clear();
    }
    // A change of one part (a value, a lock) keeps the other part as the
    // file holds it now, inside this transaction: each key is written whole
    // as the merge of the two.
    std::vector<ZEPSettingChange> merged;
    merged.reserve(changes.size());
    for (const ZEPSettingChange& change : changes) {
      auto found = content.find(change.key);
      ZEPSettingEntry entry = change.AppliedTo(found != content.end() ? &found->second : nullptr);
      merged.emplace_back(change.key, entry.IsEmpty() ? std::nullopt
                                                      : std::optional<ZEPSettingEntry>(entry));
    }
    ZEPApplySettingChanges(content, merged);
    rc = isNew ? ZEPCreateSettingSchema(connection) : SQLITE_OK;
    if (rc == SQLITE_OK) {
      rc = ZEPWriteSettingChanges(connection, merged, replaceAll);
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
    *contentAfter = std::move(content);
  }
  return S_OK;
}

}  // namespace

std::shared_ptr<ZEPSettingStorage> ZEPMakeSQLiteSettingStorage() {
  return std::make_shared<ZEPSQLiteSettingStorage>();
}
