// The SQLite backend of the settings storage (format and the user's file's
// transactions told in ZEPSQLiteSettingBackend.h).
#include "ZEPSQLiteSettingBackend.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "storage/ZEPSQLiteConnection.h"
#include "storage/ZEPSQLiteSettingSchema.h"
#include "storage/ZEPSettingFileSystem.h"

namespace {

// The files SQLite keeps beside a database: its rollback journal, and the
// write-ahead log with its shared memory that a file another tool switched
// to WAL mode has. The journal and the log tell a change in place.
const char kJournal[] = "-journal";
const char kLog[] = "-wal";
const char kSharedMemory[] = "-shm";
const std::vector<std::string>& SuffixesBeside() {
  static const std::vector<std::string>* suffixes =
      new std::vector<std::string>{kJournal, kLog, kSharedMemory};
  return *suffixes;
}

// The name of repository `name`'s file. The suffix keeps the file apart from
// a directory of the same name (the "Printers" directory that holds the
// driver configuration, for one).
std::string FileNameOf(const std::string& name) { return name + ".zepsettings"; }

bool IsPermissionFailure(int sqliteCode) {
  const int primary = sqliteCode & 0xFF;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// Tells from the start of a file (its first 16 bytes, zeros past its end,
// read before any statement runs on it, which could roll back a journal
// beside it into it) whether SQLite may go on with it. S_OK: it is empty (a
// new repository), or it holds 16 bytes or more and starts as a database
// does ("SQLite format 3\0") or with 16 zero bytes: a large first save
// writes other pages before page 1, so that is what a file being created,
// or left by a killed first save with its journal, looks like; SQLite
// decides under its locks (rolls the journal back, waits for the writer, or
// finds it is no database).
// ZEP_E_REPOSITORY_CORRUPT: anything else.
HRESULT CheckFileHeader(const unsigned char (&header)[16], long long fileSize) {
  static const unsigned char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                           'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  static const unsigned char kZeros[16] = {};
  if (fileSize == 0) {
    return S_OK;
  }
  // A shorter file zero-filled could compare equal: it has no whole header
  // (and no save writes less than a page).
  if (fileSize < static_cast<long long>(sizeof kMagic)) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  return std::memcmp(header, kZeros, sizeof kZeros) == 0 ||
                 std::memcmp(header, kMagic, sizeof kMagic) == 0
             ? S_OK
             : ZEP_E_REPOSITORY_CORRUPT;
}

// Whether the connection opened the file at `directory`/`name` itself (S_OK),
// not what a link put in its place since it was probed points to
// (ZEP_E_REPOSITORY_NOT_A_FILE). SQLite answers the file's path with every
// link resolved; links in the directories above resolve the same way in
// `directory`. `unresolved` when the directory's path cannot be resolved (an
// I/O failure, say): nothing says a link is there.
HRESULT OpenedTheFileItself(ZEPSQLiteConnection& connection, const std::string& directory,
                            const std::string& name, HRESULT unresolved) {
  const char* opened = sqlite3_db_filename(connection.Handle(), "main");
  if (opened == nullptr) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;
  }
  char* resolved = realpath(directory.c_str(), nullptr);
  if (resolved == nullptr) {
    return unresolved;
  }
  const std::string expected = ZEPSQLiteSettingFilePath(resolved, name);
  free(resolved);
  return expected == opened ? S_OK : ZEP_E_REPOSITORY_NOT_A_FILE;
}

// Recognises the file just opened before any statement runs on it (see
// CheckFileHeader), through the connection's own file handle.
HRESULT CheckOpenedFile(ZEPSQLiteConnection& connection, HRESULT (*failure)(int)) {
  unsigned char header[16];
  sqlite3_int64 size = 0;
  const int rc = connection.ReadFileStart(header, sizeof header, &size);
  if (rc != SQLITE_OK) {
    return failure(rc);
  }
  return CheckFileHeader(header, size);
}

// The state of the file the connection holds open inside a transaction: its
// identity and SQLite's change counter (bytes 24 to 27 of its header); and,
// when `userVersion` is not null, the header's user version (bytes 60 to
// 63, what PRAGMA user_version answers), read with it.
ZEPSettingFileStamp StampOf(ZEPSQLiteConnection& connection, const std::string& path,
                            int* userVersion = nullptr) {
  ZEPSettingFileStamp stamp;
  unsigned char header[64];
  sqlite3_int64 size = 0;
  struct stat status;
  if (connection.ReadFileStart(header, sizeof header, &size) != SQLITE_OK ||
      size < static_cast<sqlite3_int64>(sizeof header) || stat(path.c_str(), &status) != 0) {
    return stamp;
  }
  auto bigEndian = [&](int at) {
    return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
           (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
  };
  stamp.known = true;
  stamp.device = static_cast<std::uint64_t>(status.st_dev);
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  stamp.changes = bigEndian(24);
  if (userVersion != nullptr) *userVersion = static_cast<int>(bigEndian(60));
  return stamp;
}

// The state after one more write transaction, which recorded `record`:
// SQLite counts each transaction once in the header. (Were it counted
// otherwise, the next save would only find the file changed and read it
// again.)
ZEPSettingFileStamp AfterOneMoreWrite(ZEPSettingFileStamp stamp,
                                      const ZEPSettingFileRecord& record) {
  ++stamp.changes;
  stamp.newestRecord = record.version;
  return stamp;
}

// Whether two stamps name the same file in the same state (the newest
// record's version follows from that state).
bool SameState(const ZEPSettingFileStamp& a, const ZEPSettingFileStamp& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode && a.changes == b.changes;
}

// What an operation on the user's own file does with it: reads it (and so
// may roll a journal left by a crash back into it), changes it, or reads
// its records.
enum class OwnFileUse { Read, Write, History };

// Opens the user's own file for `use` and checks it, the one sequence every
// transaction on it begins with: nothing is opened when a link or a special
// file stands in its place or beside it (a pipe in a journal's place would
// block the open forever, a link would lead elsewhere); a missing file is
// S_FALSE, or for a write made owner-only; then the connection must have
// opened the file itself and its start be one SQLite may go on with, before
// the first statement runs (which could roll a journal beside it back into
// it). Ends inside the transaction ("BEGIN", a writer's "BEGIN IMMEDIATE").
// *writable (when not null) receives whether the connection may write.
HRESULT OpenOwnFile(const std::string& directory, const std::string& name, OwnFileUse use,
                    ZEPSQLiteConnection* connection, bool* writable = nullptr) {
  const bool write = use == OwnFileUse::Write;
  HRESULT (*const failure)(int) = write ? ZEPSettingWriteFailure : ZEPSettingReadFailure;
  const HRESULT unreachable = write ? ZEP_E_REPOSITORY_WRITE : ZEP_E_REPOSITORY_READ;
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  if (!ZEPFindSettingFileObstacle(path, SuffixesBeside()).empty()) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;
  }
  bool create = false;
  switch (ZEPProbeSettingFile(path)) {
    case ZEPSettingFileState::Regular:
      break;
    case ZEPSettingFileState::NotAFile:
      return ZEP_E_REPOSITORY_NOT_A_FILE;
    case ZEPSettingFileState::Unknown:
      return unreachable;
    case ZEPSettingFileState::Missing:
      if (!write) return S_FALSE;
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
    const int descriptor =
        open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      // 0600 whatever the umask: one that masks the owner's write bit would
      // leave a file that no save, this one included, can write.
      const bool owned = fchmod(descriptor, 0600) == 0;
      close(descriptor);
      if (!owned) {
        unlink(path.c_str());
        return ZEP_E_REPOSITORY_WRITE;
      }
    } else if (errno != EEXIST) {
      return ZEPWriteFailureOfErrno(errno);
    }
  }
  // A reader opens read-write when allowed, so that a save interrupted by a
  // crash (a hot journal) is rolled back here; a read-only connection could
  // not read the file then. The records are only looked at.
  bool canWrite = use != OwnFileUse::History;
  int rc = connection->Open(path, canWrite, false);
  if (rc != SQLITE_OK && use == OwnFileUse::Read && IsPermissionFailure(rc)) {
    canWrite = false;
    rc = connection->Open(path, canWrite, false);
  }
  if (rc != SQLITE_OK) {
    if (!write && ZEPProbeSettingFile(path) == ZEPSettingFileState::Missing) {
      return S_FALSE;  // gone meanwhile
    }
    return failure(rc);
  }
  // SQLite may write to the file once a statement runs (rolling back a
  // journal found beside it): only our own file, and only what may be a
  // database, goes on (not a link put in its place meanwhile).
  HRESULT hr = OpenedTheFileItself(*connection, directory, name, unreachable);
  if (hr == S_OK) {
    hr = CheckOpenedFile(*connection, failure);
  }
  if (hr != S_OK) {
    return hr;
  }
  rc = connection->Prepare(canWrite);
  // A writer is one from the start: a read transaction upgraded later could
  // fail at once with SQLITE_BUSY, whatever the busy timeout.
  if (rc == SQLITE_OK) rc = connection->Execute(write ? "BEGIN IMMEDIATE" : "BEGIN");
  if (rc != SQLITE_OK) {
    return failure(rc);
  }
  if (writable != nullptr) *writable = canWrite;
  return S_OK;
}

class ZEPSQLiteSettingBackend final : public ZEPSettingBackend {
 public:
  std::string FileName(const std::string& name) const override { return FileNameOf(name); }

  std::vector<BesideFile> FilesBeside() const override {
    return {{kJournal, true}, {kLog, true}, {kSharedMemory, false}};
  }

  HRESULT Parse(const std::string& bytes, const std::set<std::string>* keysInUse,
                std::size_t recordLimit, ZEPSettingParsedFile* file) override;
  HRESULT Serialise(const ZEPSettingLayerContent& content,
                    const std::vector<ZEPSettingFileRecord>& records, std::string* bytes) override;
  HRESULT ReadInPlace(const std::string& directory, const std::string& name,
                      ZEPSettingLayerContent* content, ZEPSettingFileRecord* last,
                      ZEPSettingFileStamp* stamp) override;
  HRESULT ChangeInPlace(const std::string& directory, const std::string& name,
                        const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                        const ZEPSettingSavePlan& plan, ZEPSettingLayerContent* held,
                        ZEPSettingFileStamp* stamp, bool* reread) override;
  HRESULT RecordsInPlace(const std::string& directory, const std::string& name, std::size_t limit,
                         std::vector<ZEPSettingFileRecord>* records,
                         ZEPSettingLayerContent* content) override;
  HRESULT StampInPlace(const std::string& directory, const std::string& name,
                       ZEPSettingFileStamp* stamp) override;
  HRESULT SettleInPlace(const std::string& directory, const std::string& name) override;

  // Header bytes 18 and 19 say a write-ahead log (2); bytes too short to
  // say are taken as saying so.
  bool KeepsChangesBeside(const std::string& bytes) const override {
    return bytes.size() <= 19 || bytes[18] == 2 || bytes[19] == 2;
  }
};

HRESULT ZEPSQLiteSettingBackend::Parse(const std::string& bytes,
                                       const std::set<std::string>* keysInUse,
                                       std::size_t recordLimit, ZEPSettingParsedFile* file) {
  *file = ZEPSettingParsedFile();
  unsigned char header[16] = {};
  for (std::size_t i = 0; i < sizeof header && i < bytes.size(); ++i) {
    header[i] = static_cast<unsigned char>(bytes[i]);
  }
  HRESULT hr = CheckFileHeader(header, static_cast<long long>(bytes.size()));
  if (hr != S_OK || bytes.empty()) {
    return hr;  // no bytes: a repository holding nothing
  }
  // Header bytes 18 and 19 tell which journal the file's writers keep; 2 is
  // a write-ahead log. A file another tool switched to one reads on disk as
  // any other when no log is beside it, but SQLite refuses such bytes in
  // memory, where no log can be: the snapshot reads a copy of them as a
  // rollback-journal file, which holds the same pages.
  std::string rollbackForm;
  const std::string* snapshot = &bytes;
  if (bytes.size() > 19 && (bytes[18] == 2 || bytes[19] == 2)) {
    try {
      rollbackForm = bytes;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    for (std::size_t offset : {18u, 19u}) {
      if (rollbackForm[offset] == 2) rollbackForm[offset] = 1;
    }
    snapshot = &rollbackForm;
  }
  ZEPSQLiteConnection connection;
  int rc = connection.OpenSnapshot(*snapshot);
  if (rc == SQLITE_OK) {
    rc = connection.Prepare(false);
  }
  if (rc != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  ZEPSettingFileFacts facts;
  hr = ZEPReadSettingFile(connection, &file->content, &facts, keysInUse);
  if (ZEP_SUCCEEDED(hr) && recordLimit > 0) {
    hr = ZEPReadSettingRecords(connection, facts.schemaVersion, recordLimit, &file->records);
  }
  if (ZEP_FAILED(hr)) {
    *file = ZEPSettingParsedFile();
    return hr;
  }
  file->last = std::move(facts.last);
  return hr;
}

HRESULT ZEPSQLiteSettingBackend::Serialise(const ZEPSettingLayerContent& content,
                                           const std::vector<ZEPSettingFileRecord>& records,
                                           std::string* bytes) {
  // Made whole in memory, then taken out as the bytes of a file.
  std::vector<ZEPSettingChange> entries;
  entries.reserve(content.size());
  for (const auto& [key, entry] : content) entries.emplace_back(key, entry);
  ZEPSQLiteConnection built;
  int rc = built.OpenInMemory();
  if (rc == SQLITE_OK) rc = built.Execute("BEGIN");
  if (rc == SQLITE_OK) rc = ZEPCreateSettingSchema(built);
  if (rc == SQLITE_OK) rc = ZEPWriteSettingChanges(built, entries, false);
  for (auto it = records.begin(); rc == SQLITE_OK && it != records.end(); ++it) {
    rc = ZEPWriteSettingRecord(built, *it);
  }
  if (rc == SQLITE_OK) rc = built.Execute("COMMIT");
  std::string serialised;
  if (rc == SQLITE_OK) rc = built.Serialize(&serialised);
  if (rc != SQLITE_OK) {
    return ZEPSettingWriteFailure(rc);
  }
  *bytes = std::move(serialised);
  return S_OK;
}

HRESULT ZEPSQLiteSettingBackend::ReadInPlace(const std::string& directory, const std::string& name,
                                             ZEPSettingLayerContent* content,
                                             ZEPSettingFileRecord* last,
                                             ZEPSettingFileStamp* stamp) {
  content->clear();
  ZEPSQLiteConnection connection;
  HRESULT hr = OpenOwnFile(directory, name, OwnFileUse::Read, &connection);
  if (hr != S_OK) {
    return hr;
  }
  ZEPSettingFileFacts facts;
  // A read writes nothing: the file is checked again only when it changed
  // since a check found it sound. A change always checks what it writes over.
  hr = ZEPReadSettingFile(connection, content, &facts, nullptr, /*checkUnlessNoted=*/true);
  // Taken while the reader's lock still holds the file as read.
  ZEPSettingFileStamp readAt = StampOf(connection, ZEPSQLiteSettingFilePath(directory, name));
  connection.Execute("COMMIT");
  if (ZEP_SUCCEEDED(hr)) {
    readAt.newestRecord = facts.last.version;
    if (last != nullptr) *last = std::move(facts.last);
    if (stamp != nullptr) *stamp = readAt;
  }
  return hr;
}

HRESULT ZEPSQLiteSettingBackend::ChangeInPlace(const std::string& directory,
                                               const std::string& name,
                                               const std::vector<ZEPSettingChange>& changes,
                                               bool replaceAll, const ZEPSettingSavePlan& plan,
                                               ZEPSettingLayerContent* held,
                                               ZEPSettingFileStamp* stamp, bool* reread) {
  HRESULT hr = ZEPEnsureSettingDirectory(directory, 0700);
  if (ZEP_FAILED(hr)) {
    return hr;
  }
  ZEPSQLiteConnection connection;
  hr = OpenOwnFile(directory, name, OwnFileUse::Write, &connection);
  if (hr != S_OK) {
    return hr;
  }
  // The file as the caller's copy of it was read or saved, when no other
  // writer changed it since: only the changed keys need reading.
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  int userVersion = 0;
  const ZEPSettingFileStamp current = StampOf(connection, path, &userVersion);
  ZEPSettingFileStamp emptyAtStart;
  if (struct stat status; !current.known && stat(path.c_str(), &status) == 0 &&
                          S_ISREG(status.st_mode) && status.st_size == 0) {
    emptyAtStart.known = true;
    emptyAtStart.device = static_cast<std::uint64_t>(status.st_dev);
    emptyAtStart.inode = static_cast<std::uint64_t>(status.st_ino);
  }
  const bool unchanged = SameState(current, *stamp) && !replaceAll;
  ZEPSettingLayerContent content;
  ZEPSettingFileFacts facts;
  if (unchanged) {
    std::vector<std::string> keys;
    keys.reserve(changes.size());
    for (const ZEPSettingChange& change : changes) keys.push_back(change.key);
    hr = ZEPReadSettingEntries(connection, keys, userVersion, &content, &facts);
    // No write since the stamp was taken: its newest record is the file's.
    facts.last.version = stamp->newestRecord;
  } else {
    hr = ZEPReadSettingFile(connection, &content, &facts);
  }
  const ZEPSettingSave* save = nullptr;
  if (ZEP_SUCCEEDED(hr)) {
    // `content` holds the file's entries before the change until the rows
    // are written, so that rows the change leaves as they are stay unwritten.
    save = &plan(content, facts.last);
    int rc = facts.isNew ? ZEPCreateSettingSchema(connection)
                         : (facts.schemaVersion < kZEPSettingSchemaVersion
                                ? ZEPUpgradeSettingSchema(connection, facts.schemaVersion)
                                : SQLITE_OK);
    if (rc == SQLITE_OK) {
      rc = replaceAll ? ZEPWriteSettingChanges(connection, save->entries, true)
                      : ZEPWriteSettingChangesInPlace(connection, changes, content);
    }
    if (rc == SQLITE_OK) {
      rc = ZEPWriteSettingRecord(connection, save->record);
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
  *stamp = current.known ? AfterOneMoreWrite(current, save->record) : ZEPSettingFileStamp();
  // A file empty until this save (made by it, say) has no header to count
  // from: its first transaction counts once. Its identity is taken under
  // the save's lock, before anyone else could write it.
  if (!current.known && facts.isNew && emptyAtStart.known) {
    *stamp = AfterOneMoreWrite(emptyAtStart, save->record);
  }
  *held = std::move(content);
  *reread = !unchanged;
  return S_OK;
}

HRESULT ZEPSQLiteSettingBackend::RecordsInPlace(const std::string& directory,
                                                const std::string& name, std::size_t limit,
                                                std::vector<ZEPSettingFileRecord>* records,
                                                ZEPSettingLayerContent* content) {
  records->clear();
  if (content != nullptr) content->clear();
  // Under a reader's lock: the user's own file is changed in place and must
  // not be read in the middle of a save.
  ZEPSQLiteConnection connection;
  HRESULT hr = OpenOwnFile(directory, name, OwnFileUse::History, &connection);
  if (hr != S_OK) {
    return hr;
  }
  ZEPSettingLayerContent read;
  ZEPSettingFileFacts facts;
  hr = ZEPReadSettingFile(connection, &read, &facts);
  if (ZEP_SUCCEEDED(hr)) {
    hr = ZEPReadSettingRecords(connection, facts.schemaVersion, limit, records);
  }
  connection.Execute("COMMIT");
  if (ZEP_SUCCEEDED(hr) && content != nullptr) *content = std::move(read);
  return hr;
}

HRESULT ZEPSQLiteSettingBackend::StampInPlace(const std::string& directory, const std::string& name,
                                              ZEPSettingFileStamp* stamp) {
  *stamp = ZEPSettingFileStamp();
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  // A journal or a log beside the file: what the file's header says is not
  // what a reader would see.
  struct stat beside;
  for (const char* suffix : {kJournal, kLog}) {
    if (lstat((path + suffix).c_str(), &beside) == 0 || errno != ENOENT) {
      return S_FALSE;
    }
  }
  // Not following a link, and not waiting on a pipe put in the file's place.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return S_FALSE;
  }
  struct stat status;
  unsigned char header[28];
  const bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                    pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
  close(fd);
  static const char kSQLiteHeader[16] = "SQLite format 3";
  if (!read || std::memcmp(header, kSQLiteHeader, sizeof kSQLiteHeader) != 0) {
    return S_FALSE;
  }
  // As StampOf reads it: the file's identity and SQLite's change counter.
  stamp->known = true;
  stamp->device = static_cast<std::uint64_t>(status.st_dev);
  stamp->inode = static_cast<std::uint64_t>(status.st_ino);
  stamp->changes = (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
                   (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
  return S_OK;
}

HRESULT ZEPSQLiteSettingBackend::SettleInPlace(const std::string& directory,
                                               const std::string& name) {
  // Read as its owner reads it: opening it read-write rolls a hot journal
  // back, and closing the last connection takes a log into the file.
  ZEPSettingLayerContent ignored;
  return ReadInPlace(directory, name, &ignored, nullptr, nullptr);
}

}  // namespace

std::shared_ptr<ZEPSettingBackend> ZEPMakeSQLiteSettingBackend() {
  return std::make_shared<ZEPSQLiteSettingBackend>();
}

std::string ZEPSQLiteSettingFilePath(const std::string& directory, const std::string& name) {
  return ZEPSettingFileIn(directory, FileNameOf(name));
}
