// The SQLite storage of repository files (format, the two ways of keeping a
// file, and durability told in ZEPSettingStorage.h).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "ZEPSettingLimits.h"
#include "ZEPSettingStorage.h"
#include "storage/ZEPLevelCopySource.h"
#include "storage/ZEPLevelPublishRecord.h"
#include "storage/ZEPLevelVersionMark.h"
#include "storage/ZEPRepositoryName.h"
#include "storage/ZEPSQLiteConnection.h"
#include "storage/ZEPSQLiteSettingSchema.h"
#include "storage/ZEPSaveIdentity.h"
#include "storage/ZEPSettingFileSystem.h"
#include "storage/ZEPSettingHistory.h"
#include "storage/ZEPSettingLayerChanges.h"
#include "storage/ZEPSha256.h"

namespace {

bool IsPermissionFailure(int sqliteCode) {
  const int primary = sqliteCode & 0xFF;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

class ZEPSQLiteSettingStorage final : public ZEPSettingStorage {
 public:
  HRESULT Read(const std::string& directory, const std::string& name,
               ZEPSettingLayerContent* content, ZEPSettingFileRecord* last,
               ZEPSettingFileStamp* stamp) override;
  HRESULT ReadLevel(const std::string& directory, const std::string& name,
                    const std::string& copies, ZEPSettingLayerContent* content,
                    ZEPSettingLevelRead* read) override;
  HRESULT Write(const std::string& directory, const std::string& name,
                const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                ZEPSettingLayerContent* contentAfter, ZEPSettingFileRecord* recorded,
                ZEPSettingFileStamp* stamp, bool* reread) override;
  HRESULT Stamp(const std::string& directory, const std::string& name,
                ZEPSettingFileStamp* stamp) override;
  HRESULT Publish(const std::string& directory, const std::string& name,
                  const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                  ZEPSettingLayerContent* contentAfter, ZEPSettingFileRecord* recorded,
                  std::string* lockHolder) override;
  HRESULT History(const std::string& directory, const std::string& name, bool level,
                  std::size_t limit, std::vector<ZEPSettingFileRecord>* records) override;
  HRESULT HistoryAndContent(const std::string& directory, const std::string& name, bool level,
                            std::size_t limit, std::vector<ZEPSettingFileRecord>* records,
                            ZEPSettingLayerContent* content) override;
  std::string FailedFile(const std::string& directory, const std::string& name,
                         HRESULT code) override;
  void SetKeysInUse(std::shared_ptr<const std::set<std::string>> keys) override;

 private:
  std::shared_ptr<const std::set<std::string>> KeysInUse() const;

  mutable std::mutex _keysMutex;
  std::shared_ptr<const std::set<std::string>> _keysInUse;
};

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

// The record of save `version`, which applies `merged` (whole entries) to
// `before` (emptied first when `replaceAll`): now, this process's user and
// host, and the keys whose entry it changes, with what it changed.
ZEPSettingFileRecord RecordOf(std::int64_t version, const ZEPSettingLayerContent& before,
                              const std::vector<ZEPSettingChange>& merged, bool replaceAll) {
  std::vector<ZEPSettingEntry> after;
  after.reserve(merged.size());
  for (const ZEPSettingChange& change : merged) after.push_back(change.AppliedTo(nullptr));
  ZEPSettingTransitions transitions;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    auto was = before.find(merged[i].key);
    transitions[merged[i].key] = {was != before.end() ? &was->second : nullptr, &after[i]};
  }
  if (replaceAll) {
    for (const auto& [key, entry] : before)
      transitions.try_emplace(key, ZEPSettingKeyTransition{&entry, nullptr});
  }
  return ZEPRecordOfSave(version, transitions);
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

// Each change merged with the file's entry into the key's whole entry.
std::vector<ZEPSettingChange> MergedWith(const ZEPSettingLayerContent& content,
                                         const std::vector<ZEPSettingChange>& changes) {
  std::vector<ZEPSettingChange> merged;
  merged.reserve(changes.size());
  for (const ZEPSettingChange& change : changes) {
    auto found = content.find(change.key);
    ZEPSettingEntry entry = change.AppliedTo(found != content.end() ? &found->second : nullptr);
    merged.emplace_back(change.key,
                        entry.IsEmpty() ? std::nullopt : std::optional<ZEPSettingEntry>(entry));
  }
  return merged;
}

// Applies `changes` to `content` (the file as it is, emptied first when
// `replaceAll`), each merged with the file's entry; answers the whole
// entries to write and sets *record to the save's record, of `version`.
std::vector<ZEPSettingChange> ApplyToFile(ZEPSettingLayerContent& content,
                                          const std::vector<ZEPSettingChange>& changes,
                                          bool replaceAll, std::int64_t version,
                                          ZEPSettingFileRecord* record) {
  // A change of one part (a value, a lock) keeps the other part as the file
  // holds it now: each key is written whole as the merge of the two.
  std::vector<ZEPSettingChange> merged = MergedWith(content, changes);
  *record = RecordOf(version, content, merged, replaceAll);
  if (replaceAll) {
    content.clear();
  }
  ZEPApplySettingChanges(content, merged);
  return merged;
}

// Reads the bytes of a whole file (a snapshot) as a repository: its content,
// its newest record and, when `records` is not null, its records newest
// first, at most `limit`.
HRESULT ReadSnapshotBytes(const std::string& bytes, ZEPSettingLayerContent* content,
                          ZEPSettingFileFacts* facts,
                          std::vector<ZEPSettingFileRecord>* records = nullptr,
                          std::size_t limit = 0, const std::set<std::string>* keysInUse = nullptr) {
  content->clear();
  *facts = ZEPSettingFileFacts();
  unsigned char header[16] = {};
  for (std::size_t i = 0; i < sizeof header && i < bytes.size(); ++i) {
    header[i] = static_cast<unsigned char>(bytes[i]);
  }
  HRESULT hr = ZEPCheckSettingFileHeader(header, static_cast<long long>(bytes.size()));
  if (hr != S_OK) {
    return hr;
  }
  if (bytes.empty()) {
    facts->isNew = true;  // an empty file: a repository holding nothing
    return S_OK;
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
  hr = ZEPReadSettingFile(connection, content, facts, keysInUse);
  if (ZEP_SUCCEEDED(hr) && records != nullptr) {
    hr = ZEPReadSettingRecords(connection, facts->schemaVersion, limit, records);
    if (ZEP_FAILED(hr)) content->clear();
  }
  return hr;
}

// Reads a file as a snapshot of its bytes: S_FALSE when there is none.
HRESULT ReadSnapshotFile(const std::string& path, ZEPSettingLayerContent* content,
                         ZEPSettingFileFacts* facts, std::string* bytes,
                         std::vector<ZEPSettingFileRecord>* records = nullptr,
                         std::size_t limit = 0, const std::set<std::string>* keysInUse = nullptr) {
  content->clear();
  *facts = ZEPSettingFileFacts();
  const HRESULT hr =
      ZEPReadWholeFile(path, bytes, static_cast<std::size_t>(ZEPSettingMaxFileBytes));
  if (hr != S_OK) {
    return hr;
  }
  return ReadSnapshotBytes(*bytes, content, facts, records, limit, keysInUse);
}

// A level's file as one read of it found it.
struct LevelSnapshot {
  std::string bytes;
  ZEPSettingLayerContent content;
  ZEPSettingFileFacts facts;
  std::vector<ZEPSettingFileRecord> records;  // when asked for
  bool recorded = false;                      // a publish record named the bytes
  bool current = false;                       // ... as the file it puts in place
  std::int64_t recordVersion = 0;             // the version the publish record names (0: none)
  std::string besideFile;                     // the journal or log that stopped the read
  std::string recordText;                     // the publish record as read ("" when none)
  // The level's file and its record look as when the user's copy was taken
  // from them: nothing was read, the copy is the level.
  bool unchanged = false;
  // The bytes read are of the file and record that look so: they looked
  // alike before and after the read.
  bool looked = false;
  ZEPFileLook recordLook;
  ZEPFileLook levelLook;
};

// How often a level is read before it is judged, and the pause before the
// third read (doubled before each next one: 20, 40, 80 ms...). The second
// read follows at once: it drops the cached pages that a first read may
// have been served mixed. A reader with a copy to serve meanwhile gives up
// after 5 reads (0.14 s of pauses); one without (a publisher, the
// administrator, a machine that never read the level) after 9 (2.5 s),
// long enough for a file server whose clients cache attributes for a
// second or two (GlusterFS's) to show the file as published.
constexpr int kLevelReadAttempts = 5;
constexpr int kPatientLevelReadAttempts = 9;
constexpr int kFirstRetryPauseMilliseconds = 20;

// Reads the level's file at `path` once, and its publish record first.
// S_OK, S_FALSE (no file) or a failure; *again is set when the failure may
// be the file read while a publish replaced it (not the file as it is), so
// that another read may succeed. `fresh`: cached pages are dropped first.
HRESULT ReadLevelOnce(const std::string& path, bool fresh, std::size_t recordLimit,
                      bool checkBeside, const std::set<std::string>* keysInUse,
                      LevelSnapshot* snapshot, bool* again) {
  *again = false;
  snapshot->content.clear();
  snapshot->records.clear();
  snapshot->recorded = false;
  snapshot->current = false;
  snapshot->recordVersion = 0;
  snapshot->besideFile.clear();
  std::string& text = snapshot->recordText;
  text.clear();
  snapshot->bytes.clear();
  ZEPLevelPublishRecord record;
  bool hasRecord = false;
  HRESULT hr = ZEPReadWholeFile(ZEPLevelPublishRecordPath(path), &text,
                                kZEPLevelPublishRecordMaxBytes, fresh);
  if (hr == S_OK) {
    switch (ZEPParseLevelPublishRecord(text, &record)) {
      case ZEPLevelPublishRecordText::Valid:
        hasRecord = true;
        snapshot->recordVersion = record.version;
        break;
      case ZEPLevelPublishRecordText::Later:
        break;  // not understood: read as a level without a record
      case ZEPLevelPublishRecordText::Invalid:
        *again = true;  // cut short or mixed, or not a record at all
        return ZEP_E_LEVEL_NOT_WHOLE;
    }
  } else if (hr != S_FALSE) {
    *again = hr == ZEP_E_REPOSITORY_READ || hr == ZEP_E_REPOSITORY_TOO_LARGE;
    return ZEP_E_LEVEL_NOT_WHOLE;
  }
  hr = ZEPReadWholeFile(path, &snapshot->bytes, static_cast<std::size_t>(ZEPSettingMaxFileBytes),
                        fresh);
  if (hr != S_OK) {
    *again = hr == ZEP_E_REPOSITORY_READ;
    return hr;
  }
  if (hasRecord) {
    const std::string digest = ZEPSha256Hex(snapshot->bytes);
    snapshot->recorded = record.Names(snapshot->bytes.size(), digest);
    snapshot->current = snapshot->bytes.size() == record.size && digest == record.digest;
  }
  hr = ReadSnapshotBytes(snapshot->bytes, &snapshot->content, &snapshot->facts,
                         recordLimit > 0 ? &snapshot->records : nullptr, recordLimit, keysInUse);
  if (hasRecord && !snapshot->recorded) {
    // Not the file the record names: a mix, or a file put in place by hand.
    // What it reads as tells which to say (a damaged file, or a level that
    // is not one publish whole), and it is read again either way.
    *again = true;
    snapshot->content.clear();
    return ZEP_FAILED(hr) ? hr : ZEP_E_LEVEL_NOT_WHOLE;
  }
  if (ZEP_FAILED(hr)) {
    // Bytes a record names are the file as published: their fault is the
    // file's. Others may be a mix.
    *again = !snapshot->recorded && hr != E_OUTOFMEMORY && hr != ZEP_E_LEVEL_FOREIGN_KEYS;
    return hr;
  }
  if (!checkBeside) return S_OK;
  // Published levels never have a journal or a write-ahead log: one beside
  // the file means it is (or was, until a crash) changed in place; its bytes
  // may be half written, or its newest pages be in the log alone. Anything
  // but a regular file there (a pipe, whose size tells nothing, a link) is
  // refused as in the user's own directory. Where one cannot even be looked
  // for, there may be one.
  for (const char* suffix : {"-journal", "-wal"}) {
    std::string beside = path + suffix;
    struct stat status;
    if (lstat(beside.c_str(), &status) == 0) {
      if (!S_ISREG(status.st_mode)) {
        hr = ZEP_E_REPOSITORY_NOT_A_FILE;
      } else if (status.st_size > 0) {
        hr = ZEP_E_LEVEL_CHANGED_IN_PLACE;
      } else {
        continue;
      }
    } else if (errno != ENOENT && errno != ENOTDIR) {
      hr = ZEP_E_REPOSITORY_READ;
      *again = true;
    } else {
      continue;
    }
    snapshot->content.clear();
    snapshot->besideFile = std::move(beside);
    return hr;
  }
  return S_OK;
}

// Reads the level's file at `path` until it reads whole (see ReadLevelOnce),
// at most kLevelReadAttempts times. `checkBeside`: a journal or a log
// beside the file fails the read (ZEP_E_LEVEL_CHANGED_IN_PLACE).
HRESULT ReadWholeLevel(const std::string& path, std::size_t recordLimit, LevelSnapshot* snapshot,
                       bool checkBeside = true, const std::set<std::string>* keysInUse = nullptr,
                       int attempts = kPatientLevelReadAttempts) {
  HRESULT hr = S_OK;
  int pause = kFirstRetryPauseMilliseconds;
  std::string lastBytes, lastRecord;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      pause *= 2;
    }
    bool again = false;
    hr = ReadLevelOnce(path, attempt > 0, recordLimit, checkBeside, keysInUse, snapshot, &again);
    if (!again) break;
    // Read fresh and found damaged as before: the file is what it is, and
    // reading it again changes nothing until someone publishes. (A whole
    // file that is not the one its record names is read again all the
    // same: a file server may go on serving the replaced file for a moment.)
    if (attempt > 0 && hr != ZEP_E_LEVEL_NOT_WHOLE && snapshot->bytes == lastBytes &&
        snapshot->recordText == lastRecord) {
      break;
    }
    lastBytes = snapshot->bytes;
    lastRecord = snapshot->recordText;
  }
  if (ZEP_FAILED(hr)) {
    snapshot->content.clear();
    snapshot->records.clear();
  }
  return hr;
}

// How long a level's file system is waited for by default, and the
// variable that sets it (seconds; 0: as long as the file system takes).
constexpr double kDefaultLevelReadTimeoutSeconds = 10;
constexpr char kLevelReadTimeoutVariable[] = "ZEPLevelReadTimeout";

// A number of seconds (from 0 to a day) from the environment variable
// `name`; `otherwise` when it is unset or holds anything else.
std::chrono::milliseconds SecondsFromEnvironment(const char* name, double otherwise) {
  double seconds = otherwise;
  if (const char* text = std::getenv(name); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const double given = std::strtod(text, &end);
    if (end != text && *end == '\0' && given >= 0 && given <= 86400) seconds = given;
  }
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

// The bound from the environment; a value that is not a number of seconds
// (from 0 to a day) is taken as the default.
std::chrono::milliseconds LevelReadTimeout() {
  return SecondsFromEnvironment(kLevelReadTimeoutVariable, kDefaultLevelReadTimeoutSeconds);
}

// How long a publish waits for another publish's lock of the level
// (seconds, from the environment at each publish; unset: not at all).
constexpr char kLevelLockWaitVariable[] = "ZEPLevelLockWait";

// One read of a level, made on a thread of its own so that a share that
// stopped answering (a call into it that never returns) costs its reader
// the bound and no more. The thread owns what it works on: when it is given
// up on, it ends whenever the file system answers, or with the process.
struct BoundedLevelRead {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  HRESULT hr = S_OK;
  LevelSnapshot snapshot;
  bool directoryThere = true;
};

// ReadWholeLevel within the bound; ZEP_E_LEVEL_NOT_ANSWERING when it did
// not end in time. *directoryThere: whether the level's directory exists
// (looked at by the same thread, for a file that is missing).
// With `source` (what the user's copy was taken from): when the level's
// file and its record look as they did then and the record names the
// copy's bytes, the level's file is not read at all (snapshot->unchanged).
// The record (looked at and read through one open) and the file's look are
// all that is asked of the file system then: no journal or log is looked
// for, since nothing of the file is taken (a change made in place writes
// the file, which changes its look).
HRESULT ReadWholeLevelInTime(const std::string& path, const std::string& directory,
                             std::shared_ptr<const std::set<std::string>> keysInUse, int attempts,
                             const std::optional<ZEPLevelCopySource>& source,
                             LevelSnapshot* snapshot, bool* directoryThere) {
  const std::chrono::milliseconds bound = LevelReadTimeout();
  auto read = [keysInUse, attempts, source](const std::string& file, const std::string& folder,
                                            LevelSnapshot* into, bool* there) {
    // The record first, as it is now: a publish renames its record into
    // place before its file, so a record that still looks the same means no
    // publish has completed since; the file as its client shows it.
    // The record's bytes too: a client may show a new record with the old
    // one's attributes (smbnetfs does), never with its bytes after an open.
    ZEPFileLook recordBefore, levelBefore;
    const std::string recordFile = ZEPLevelPublishRecordPath(file);
    std::string recordText;
    const bool recordLooked = source ? ZEPReadFileAsItIs(recordFile, &recordBefore, &recordText,
                                                         kZEPLevelPublishRecordMaxBytes)
                                     : ZEPLookAtFileAsItIs(recordFile, &recordBefore);
    ZEPLevelPublishRecord record;
    if (source && recordLooked && recordBefore == source->record &&
        ZEPParseLevelPublishRecord(recordText, &record) == ZEPLevelPublishRecordText::Valid &&
        record.size == source->size && record.digest == source->digest &&
        ZEPLookAtFile(file, &levelBefore) && levelBefore == source->level) {
      into->unchanged = true;
      *there = true;
      return S_OK;
    }
    // To be read: the file as it is now too, so that what is kept of its
    // look is the file's, not a cached one.
    const bool lookedBefore = recordLooked && ZEPLookAtFileAsItIs(file, &levelBefore);
    const HRESULT hr = ReadWholeLevel(file, 0, into, true, keysInUse.get(), attempts);
    // The looks are those of what was read when they did not change while
    // it was read.
    if (hr == S_OK && into->recorded && lookedBefore) {
      ZEPFileLook recordAfter, levelAfter;
      into->looked = ZEPLookAtFileAsItIs(recordFile, &recordAfter) &&
                     ZEPLookAtFile(file, &levelAfter) && recordAfter == recordBefore &&
                     levelAfter == levelBefore;
      into->recordLook = recordAfter;
      into->levelLook = levelAfter;
    }
    struct stat status;
    *there = hr != S_FALSE && hr != ZEP_E_REPOSITORY_READ
                 ? true
                 : stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    return hr;
  };
  if (bound.count() == 0) return read(path, directory, snapshot, directoryThere);
  auto shared = std::make_shared<BoundedLevelRead>();
  try {
    std::thread([shared, path, directory, read] {
      LevelSnapshot found;
      bool there = true;
      const HRESULT hr = read(path, directory, &found, &there);
      const std::lock_guard<std::mutex> held(shared->mutex);
      shared->hr = hr;
      shared->snapshot = std::move(found);
      shared->directoryThere = there;
      shared->finished = true;
      shared->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: read here, unbounded.
    return read(path, directory, snapshot, directoryThere);
  }
  std::unique_lock<std::mutex> held(shared->mutex);
  if (!shared->done.wait_for(held, bound, [&] { return shared->finished; })) {
    *directoryThere = true;
    return ZEP_E_LEVEL_NOT_ANSWERING;
  }
  *snapshot = std::move(shared->snapshot);
  *directoryThere = shared->directoryThere;
  return shared->hr;
}

// Where a level's last good copy is kept among `copies`: one file per level
// directory and repository, named after a hash of the directory's path (of
// its absolute form: a relative directory names another directory in each
// working directory).
std::string CopyPathOf(const std::string& copies, const std::string& directory,
                       const std::string& name) {
  std::string key = directory;
  if (!key.empty() && key[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (cwd != nullptr) {
      key = (std::filesystem::path(cwd) / directory).lexically_normal().string();
      free(cwd);
    }
  }
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[hash & 15];
  return ZEPSQLiteSettingFilePath(copies, hex + "-" + name);
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the copies directory may not be used: another user could put a level
// of their own there (or take the user's away). The copies directory and
// the one above it (".../zep/levels", made by us) must be the user's alone;
// the one above those (the cache's root) the user's or root's, and written
// by nobody else unless it is sticky. One that does not exist yet is made
// owner-only. Empty when it may be used.
std::string CopiesProblem(const std::string& copies) {
  const std::string parent = ParentOf(copies);
  const std::pair<std::string, bool> checks[] = {
      {copies, false}, {parent, false}, {ParentOf(parent), true}};
  for (const auto& [directory, ancestor] : checks) {
    struct stat status;
    if (lstat(directory.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
    const std::string problem = ZEPPrivateDirectoryProblem(directory, ancestor);
    if (!problem.empty()) return directory + " is " + problem;
  }
  return std::string();
}

// Keeps `bytes` (a level's file just read whole) as its copy, which held
// other bytes. A copy that cannot be kept is no failure of the read.
bool KeepCopy(const std::string& copyPath, const std::string& copies, const std::string& bytes) {
  if (ZEPEnsureSettingDirectory(copies, 0700) != S_OK) return false;
  // Made meanwhile by someone else: not used.
  if (!CopiesProblem(copies).empty()) return false;
  return ZEPReplaceFileWhole(copyPath, bytes, 0600) == S_OK;
}

// The copy at `copyPath` and what it was taken from, when both may be
// believed: the source file reads whole, the copy holds the bytes it names
// and reads as a level (*content, *facts). A copy of a file that keeps a
// write-ahead log is never taken for its level unread (its log may hold
// what the file does not): nullopt, as for anything else.
std::optional<ZEPLevelCopySource> CopyAndSource(const std::string& copyPath,
                                                const std::set<std::string>* keysInUse,
                                                std::string* sourceText,
                                                ZEPSettingLayerContent* content,
                                                ZEPSettingFileFacts* facts) {
  ZEPLevelCopySource source;
  std::string bytes;
  if (ZEPReadWholeFile(ZEPLevelCopySourcePath(copyPath), sourceText, kZEPLevelCopySourceMaxBytes) !=
          S_OK ||
      !ZEPParseLevelCopySource(*sourceText, &source) ||
      ZEPReadWholeFile(copyPath, &bytes, static_cast<std::size_t>(ZEPSettingMaxFileBytes)) !=
          S_OK ||
      bytes.size() != source.size || bytes.size() <= 19 || bytes[18] == 2 || bytes[19] == 2 ||
      ZEPSha256Hex(bytes) != source.digest ||
      ReadSnapshotBytes(bytes, content, facts, nullptr, 0, keysInUse) != S_OK) {
    content->clear();
    return std::nullopt;
  }
  return source;
}

// Says beside the copy at `copyPath` (which holds `bytes`, just read whole
// from the level) what it was taken from. Left as it was when it already
// says so; removed when the looks may not be those of the bytes (a later
// read then reads the level). Only the file a record puts in place is
// noted: bytes of the file it replaces are read while a publish is under
// way, and the file that then stands in their place, new, may still look
// old to a client that caches attributes.
void KeepCopySource(const std::string& copyPath, const std::string& bytes,
                    const LevelSnapshot& snapshot, const std::string& kept) {
  const std::string path = ZEPLevelCopySourcePath(copyPath);
  if (!snapshot.current || !snapshot.looked) {
    if (!kept.empty()) std::remove(path.c_str());
    return;
  }
  ZEPLevelCopySource source;
  source.size = bytes.size();
  source.digest = ZEPSha256Hex(bytes);
  source.record = snapshot.recordLook;
  source.level = snapshot.levelLook;
  const std::string text = ZEPFormatLevelCopySource(source);
  if (text != kept) ZEPReplaceFileWhole(path, text, 0600);
}

// A level's file read whole at `fileVersion` whose copy (`copyBytes`, kept
// at `copyPath`) holds a later version: the level went back (an old file
// put in its place), and the copy refuses to follow it. Serves the copy
// into *content and *read, saying why, and answers true; false (nothing
// changed) when the copy is not of a later version, or does not read.
bool ServeNewerCopy(const std::string& copyBytes, const std::string& copyPath,
                    const std::string& levelFile, std::int64_t fileVersion,
                    const std::set<std::string>* keysInUse, ZEPSettingLayerContent* content,
                    ZEPSettingLevelRead* read) {
  ZEPSettingLayerContent copied;
  ZEPSettingFileFacts facts;
  if (ReadSnapshotBytes(copyBytes, &copied, &facts, nullptr, 0, keysInUse) != S_OK ||
      facts.last.version <= fileVersion) {
    return false;
  }
  *content = std::move(copied);
  read->source = ZEPSettingLevelSource::Copy;
  read->file = copyPath;
  read->record = facts.last;
  read->copiedAt = ZEPFileTimeUtc(copyPath);
  read->problem = ZEP_E_LEVEL_OLDER_THAN_COPY;
  read->problemFile = levelFile;
  read->refusedVersion = fileVersion;
  return true;
}

void ZEPSQLiteSettingStorage::SetKeysInUse(std::shared_ptr<const std::set<std::string>> keys) {
  const std::lock_guard<std::mutex> held(_keysMutex);
  _keysInUse = std::move(keys);
}

std::shared_ptr<const std::set<std::string>> ZEPSQLiteSettingStorage::KeysInUse() const {
  const std::lock_guard<std::mutex> held(_keysMutex);
  return _keysInUse;
}

std::string ZEPSQLiteSettingStorage::FailedFile(const std::string& directory,
                                                const std::string& name, HRESULT code) {
  if (code == ZEP_E_REPOSITORY_NOT_A_FILE) {
    const std::string obstacle = ZEPSQLiteSettingFileObstacle(directory, name);
    if (!obstacle.empty()) return obstacle;
  }
  if (code == ZEP_E_LEVEL_LOCKED || code == ZEP_E_LEVEL_LOCK_STALE) {
    return ZEPSQLiteSettingLockFilePath(directory, name);
  }
  return ZEPSQLiteSettingFilePath(directory, name);
}

HRESULT ZEPSQLiteSettingStorage::Read(const std::string& directory, const std::string& name,
                                      ZEPSettingLayerContent* content, ZEPSettingFileRecord* last,
                                      ZEPSettingFileStamp* stamp) {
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
  // Read-write when allowed, so that a save interrupted by a crash (a hot
  // journal) is rolled back here; a read-only connection could not read the
  // file then.
  ZEPSQLiteConnection connection;
  bool writable = true;
  int rc = connection.Open(path, writable);
  if (rc != SQLITE_OK && IsPermissionFailure(rc)) {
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
  // database, goes on (not a link put in its place meanwhile).
  HRESULT hr = OpenedTheFileItself(connection, directory, name, ZEP_E_REPOSITORY_READ);
  if (hr != S_OK) {
    return hr;
  }
  hr = CheckOpenedFile(connection, ZEPSettingReadFailure);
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
  ZEPSettingFileFacts facts;
  // A read writes nothing: the file is checked again only when it changed
  // since a check found it sound. A save always checks what it writes over.
  hr = ZEPReadSettingFile(connection, content, &facts, nullptr, /*checkUnlessNoted=*/true);
  // Taken while the reader's lock still holds the file as read.
  ZEPSettingFileStamp readAt = StampOf(connection, path);
  connection.Execute("COMMIT");
  if (ZEP_SUCCEEDED(hr)) {
    if (last != nullptr) *last = facts.last;
    readAt.newestRecord = facts.last.version;
    if (stamp != nullptr) *stamp = readAt;
  }
  return hr;
}

HRESULT ZEPSQLiteSettingStorage::Stamp(const std::string& directory, const std::string& name,
                                       ZEPSettingFileStamp* stamp) {
  *stamp = ZEPSettingFileStamp();
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  // A journal or a log beside the file: what the file's header says is not
  // what a reader would see.
  struct stat beside;
  for (const char* suffix : {"-journal", "-wal"}) {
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

HRESULT ZEPSQLiteSettingStorage::ReadLevel(const std::string& directory, const std::string& name,
                                           const std::string& copies,
                                           ZEPSettingLayerContent* content,
                                           ZEPSettingLevelRead* read) {
  content->clear();
  *read = ZEPSettingLevelRead();
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  // A copies directory that someone else controls could serve their level
  // as the administrator's: not used at all.
  std::string usedCopies = copies;
  if (!copies.empty()) {
    read->copiesProblem = CopiesProblem(copies);
    if (!read->copiesProblem.empty()) usedCopies.clear();
  }
  LevelSnapshot snapshot;
  bool directoryThere = true;
  const std::shared_ptr<const std::set<std::string>> keysInUse = KeysInUse();
  // A copy to serve meanwhile makes the reader less patient.
  const bool copyKept =
      !usedCopies.empty() &&
      ZEPProbeSettingFile(CopyPathOf(usedCopies, directory, name)) == ZEPSettingFileState::Regular;
  // A copy that says what it was taken from lets the level be looked at
  // instead of read.
  std::string sourceText;
  ZEPSettingLayerContent copied;
  ZEPSettingFileFacts copiedFacts;
  const std::optional<ZEPLevelCopySource> source =
      copyKept ? CopyAndSource(CopyPathOf(usedCopies, directory, name), keysInUse.get(),
                               &sourceText, &copied, &copiedFacts)
               : std::nullopt;
  HRESULT hr = ReadWholeLevelInTime(path, directory, keysInUse,
                                    copyKept ? kLevelReadAttempts : kPatientLevelReadAttempts,
                                    source, &snapshot, &directoryThere);
  if (hr == S_OK && snapshot.unchanged) {
    *content = std::move(copied);
    read->source = ZEPSettingLevelSource::File;
    read->file = path;
    read->record = copiedFacts.last;
    read->provenWhole = true;
    read->lookedAtOnly = true;
    return S_OK;
  }
  if (hr == S_OK) {
    if (!usedCopies.empty()) {
      const std::string copyPath = CopyPathOf(usedCopies, directory, name);
      std::string kept;
      const bool copied =
          ZEPReadWholeFile(copyPath, &kept, static_cast<std::size_t>(ZEPSettingMaxFileBytes)) ==
          S_OK;
      if (copied && kept == snapshot.bytes) {
        // The level as the copy holds it: nothing to keep but what it was
        // taken from.
        KeepCopySource(copyPath, snapshot.bytes, snapshot, sourceText);
      } else if (copied && ServeNewerCopy(kept, copyPath, path, snapshot.facts.last.version,
                                          keysInUse.get(), content, read)) {
        return S_OK;
      } else if (KeepCopy(copyPath, usedCopies, snapshot.bytes)) {
        KeepCopySource(copyPath, snapshot.bytes, snapshot, sourceText);
      }
    }
    *content = std::move(snapshot.content);
    read->source = ZEPSettingLevelSource::File;
    read->file = path;
    read->record = snapshot.facts.last;
    read->provenWhole = snapshot.recorded;
    return S_OK;
  }
  // A level whose directory cannot be found is unreadable, not empty. (A
  // share that did not answer is not asked again.)
  if (hr == S_FALSE && !directoryThere) {
    hr = ZEP_E_REPOSITORY_READ;
  }
  read->problem = hr;
  read->problemFile =
      hr == S_FALSE || hr == ZEP_E_LEVEL_NOT_ANSWERING ? path : FailedFile(directory, name, hr);
  if (!snapshot.besideFile.empty()) read->problemFile = snapshot.besideFile;
  if (hr == ZEP_E_REPOSITORY_READ && !directoryThere) {
    read->problemFile = directory;
  }
  if (!usedCopies.empty()) {
    const std::string copyPath = CopyPathOf(usedCopies, directory, name);
    ZEPSettingLayerContent copied;
    ZEPSettingFileFacts copyFacts;
    std::string copyBytes;
    if (ReadSnapshotFile(copyPath, &copied, &copyFacts, &copyBytes, nullptr, 0, keysInUse.get()) ==
        S_OK) {
      *content = std::move(copied);
      read->source = ZEPSettingLevelSource::Copy;
      read->file = copyPath;
      read->record = copyFacts.last;
      read->copiedAt = ZEPFileTimeUtc(copyPath);
      return S_OK;
    }
  }
  if (hr == S_FALSE) {
    read->source = ZEPSettingLevelSource::Absent;
    return S_OK;
  }
  read->source = ZEPSettingLevelSource::Unavailable;
  return hr;
}

HRESULT ZEPSQLiteSettingStorage::Write(const std::string& directory, const std::string& name,
                                       const std::vector<ZEPSettingChange>& changes,
                                       bool replaceAll, ZEPSettingLayerContent* contentAfter,
                                       ZEPSettingFileRecord* recorded, ZEPSettingFileStamp* stamp,
                                       bool* reread) {
  if (!ZEPIsPlainRepositoryName(name.c_str())) {
    return ZEP_E_BAD_REPOSITORY_NAME;
  }
  HRESULT hr = ZEPEnsureSettingDirectory(directory, 0700);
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
  ZEPSQLiteConnection connection;
  int rc = connection.Open(path, true, false);
  if (rc != SQLITE_OK) {
    return ZEPSettingWriteFailure(rc);
  }
  hr = OpenedTheFileItself(connection, directory, name, ZEP_E_REPOSITORY_WRITE);
  if (hr != S_OK) {
    return hr;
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
  // The file as the caller's copy of it was read or saved, when no other
  // writer changed it since: only the changed keys need reading.
  int userVersion = 0;
  const ZEPSettingFileStamp current = StampOf(connection, path, &userVersion);
  ZEPSettingFileStamp emptyAtStart;
  if (struct stat status; !current.known && stat(path.c_str(), &status) == 0 &&
                          S_ISREG(status.st_mode) && status.st_size == 0) {
    emptyAtStart.known = true;
    emptyAtStart.device = static_cast<std::uint64_t>(status.st_dev);
    emptyAtStart.inode = static_cast<std::uint64_t>(status.st_ino);
  }
  const bool unchanged = stamp != nullptr && SameState(current, *stamp) && !replaceAll;
  ZEPSettingLayerContent content;
  ZEPSettingFileFacts facts;
  ZEPSettingFileRecord record;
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
  if (ZEP_SUCCEEDED(hr)) {
    // Merged with the file as it is inside this transaction; `content`
    // holds the file's entries before the change until the rows are
    // written, so that rows the change leaves as they are stay unwritten.
    const std::vector<ZEPSettingChange> merged = MergedWith(content, changes);
    record = RecordOf(facts.last.version + 1, content, merged, replaceAll);
    rc = facts.isNew ? ZEPCreateSettingSchema(connection)
                     : (facts.schemaVersion < kZEPSettingSchemaVersion
                            ? ZEPUpgradeSettingSchema(connection, facts.schemaVersion)
                            : SQLITE_OK);
    if (rc == SQLITE_OK) {
      rc = replaceAll ? ZEPWriteSettingChanges(connection, merged, true)
                      : ZEPWriteSettingChangesInPlace(connection, changes, content);
    }
    if (rc == SQLITE_OK) {
      rc = ZEPWriteSettingRecord(connection, record);
    }
    if (rc == SQLITE_OK) {
      rc = connection.Execute("COMMIT");
    }
    if (rc != SQLITE_OK) {
      hr = ZEPSettingWriteFailure(rc);
    } else if (!unchanged && contentAfter != nullptr) {
      if (replaceAll) content.clear();
      ZEPApplySettingChanges(content, merged);
    }
  }
  if (ZEP_FAILED(hr)) {
    // Nothing reaches the file; a failed COMMIT leaves the transaction open.
    if (!sqlite3_get_autocommit(connection.Handle())) {
      connection.Execute("ROLLBACK");
    }
    return hr;
  }
  if (contentAfter != nullptr && !unchanged) {
    *contentAfter = std::move(content);
  }
  if (stamp != nullptr) {
    *stamp = current.known ? AfterOneMoreWrite(current, record) : ZEPSettingFileStamp();
    // A file empty until this save (made by it, say) has no header to count
    // from: its first transaction counts once. Its identity is taken under
    // the save's lock, before anyone else could write it.
    if (!current.known && facts.isNew && emptyAtStart.known) {
      *stamp = AfterOneMoreWrite(emptyAtStart, record);
    }
  }
  if (recorded != nullptr) {
    *recorded = std::move(record);
  }
  if (reread != nullptr) {
    *reread = !unchanged;
  }
  return S_OK;
}

HRESULT ZEPSQLiteSettingStorage::Publish(const std::string& directory, const std::string& name,
                                         const std::vector<ZEPSettingChange>& changes,
                                         bool replaceAll, ZEPSettingLayerContent* contentAfter,
                                         ZEPSettingFileRecord* recorded, std::string* detail) {
  if (!ZEPIsPlainRepositoryName(name.c_str())) {
    return ZEP_E_BAD_REPOSITORY_NAME;
  }
  // Levels are read by every user they serve.
  HRESULT hr = ZEPEnsureSettingDirectory(directory, 0755);
  if (ZEP_FAILED(hr)) {
    return hr;
  }
  // Whoever may replace the level's file may set every user's settings:
  // refused where the modes are this machine's to tell; said, and
  // published, where another machine decides (an SMB share shows 0777 for
  // everything).
  const std::string unsafe = ZEPLevelDirectoryProblem(directory);
  if (!unsafe.empty() && ZEPModesAreLocal(directory)) {
    if (detail != nullptr) *detail = unsafe;
    return ZEP_E_LEVEL_DIRECTORY_UNSAFE;
  }
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  if (ZEPProbeSettingFile(path) == ZEPSettingFileState::NotAFile) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;
  }
  const std::string lockPath = ZEPSQLiteSettingLockFilePath(directory, name);
  const std::string holder = ZEPDescribeCurrentProcess();
  hr = ZEPTakeLockFile(lockPath, holder, detail, SecondsFromEnvironment(kLevelLockWaitVariable, 0));
  if (hr != S_OK) {
    return hr;
  }
  // The lock is given back on every way out; one that cannot be removed
  // (the share stopped answering) is said, since it blocks every publish.
  auto release = [&](HRESULT result) {
    if (!ZEPReleaseLockFile(lockPath) && ZEP_FAILED(result) && detail != nullptr) {
      *detail = holder;
    }
    return result;
  };

  // A level changed in place (by an older publisher, or another program)
  // and interrupted has a journal: rolled back first, as the file's owner
  // does, so the publish starts from a whole file. (A journal that cannot be
  // looked for is looked for again there.)
  struct stat journal;
  if (lstat((path + "-journal").c_str(), &journal) == 0 || errno != ENOENT) {
    ZEPSettingLayerContent ignored;
    hr = Read(directory, name, &ignored, nullptr, nullptr);
    if (ZEP_FAILED(hr)) {
      return release(hr);
    }
  }
  // The level as it is now, proven whole (nothing is published over a mix
  // of two publishes), records included, and the new content.
  LevelSnapshot current;
  hr = ReadWholeLevel(path, ZEPSettingKeptRecords, &current, false);
  const bool existed = hr == S_OK;
  if (hr == S_FALSE) hr = S_OK;  // no file yet
  if (ZEP_FAILED(hr)) {
    return release(hr);
  }
  // The next version above every version the level has had: its mark, its
  // publish record's and its file's own (a file put back by hand may be
  // older than both).
  const std::string markPath = ZEPLevelVersionMarkPath(path);
  std::string markText;
  hr = ZEPReadWholeFile(markPath, &markText, kZEPLevelVersionMarkMaxBytes, true);
  if (hr == ZEP_E_REPOSITORY_TOO_LARGE) hr = S_OK;  // not a mark of ours: not counted
  if (ZEP_FAILED(hr)) {
    return release(hr);
  }
  const std::int64_t mark = hr == S_OK ? ZEPParseLevelVersionMark(markText) : 0;
  const std::int64_t highest = std::max({mark, current.recordVersion, current.facts.last.version});
  ZEPSettingLayerContent& content = current.content;
  ZEPSettingFileRecord record;
  ApplyToFile(content, changes, replaceAll, highest + 1, &record);

  // The new file is made whole in memory, then its publish record and the
  // file itself are written beside the old ones and renamed over them, the
  // record first: a reader finds the file the record names, or the one it
  // replaces, which the record names too.
  std::vector<ZEPSettingChange> entries;
  entries.reserve(content.size());
  for (const auto& [key, entry] : content) entries.emplace_back(key, entry);
  ZEPSQLiteConnection built;
  int rc = built.OpenInMemory();
  if (rc == SQLITE_OK) rc = built.Execute("BEGIN");
  if (rc == SQLITE_OK) rc = ZEPCreateSettingSchema(built);
  if (rc == SQLITE_OK) rc = ZEPWriteSettingChanges(built, entries, false);
  for (auto it = current.records.rbegin(); rc == SQLITE_OK && it != current.records.rend(); ++it) {
    rc = ZEPWriteSettingRecord(built, *it);
  }
  if (rc == SQLITE_OK) rc = ZEPWriteSettingRecord(built, record);
  if (rc == SQLITE_OK) rc = built.Execute("COMMIT");
  std::string published;
  if (rc == SQLITE_OK) rc = built.Serialize(&published);
  if (rc != SQLITE_OK) {
    return release(ZEPSettingWriteFailure(rc));
  }
  if (published.size() > static_cast<std::size_t>(ZEPSettingMaxFileBytes)) {
    return release(ZEP_E_REPOSITORY_TOO_LARGE);
  }
  ZEPLevelPublishRecord publishRecord;
  publishRecord.version = record.version;
  publishRecord.size = published.size();
  publishRecord.digest = ZEPSha256Hex(published);
  if (existed) {
    publishRecord.hasPrevious = true;
    publishRecord.previousSize = current.bytes.size();
    publishRecord.previousDigest = ZEPSha256Hex(current.bytes);
  }
  // The mark first: a publish stopped after it leaves a version unused,
  // never one used twice.
  hr = record.version > mark
           ? ZEPReplaceFileWhole(markPath, ZEPFormatLevelVersionMark(record.version), 0644)
           : S_OK;
  // The new record is made to look unlike the one it replaces (a later
  // second), which is how readers holding a copy of the level tell that it
  // changed without reading it.
  ZEPFileLook replacedRecord;
  const long long laterThan = ZEPLookAtFile(ZEPLevelPublishRecordPath(path), &replacedRecord)
                                  ? static_cast<long long>(replacedRecord.modifiedSeconds)
                                  : kZEPAnySecond;
  if (hr == S_OK) {
    hr = ZEPReplaceFileWhole(ZEPLevelPublishRecordPath(path),
                             ZEPFormatLevelPublishRecord(publishRecord), 0644, laterThan);
  }
  if (hr == S_OK) hr = ZEPReplaceFileWhole(path, published, 0644);
  if (ZEP_FAILED(release(hr))) {
    return hr;
  }
  if (contentAfter != nullptr) {
    *contentAfter = std::move(content);
  }
  if (recorded != nullptr) {
    *recorded = std::move(record);
  }
  if (detail != nullptr) *detail = unsafe;
  return S_OK;
}

HRESULT ZEPSQLiteSettingStorage::History(const std::string& directory, const std::string& name,
                                         bool level, std::size_t limit,
                                         std::vector<ZEPSettingFileRecord>* records) {
  ZEPSettingLayerContent content;
  return HistoryAndContent(directory, name, level, limit, records, &content);
}

HRESULT ZEPSQLiteSettingStorage::HistoryAndContent(const std::string& directory,
                                                   const std::string& name, bool level,
                                                   std::size_t limit,
                                                   std::vector<ZEPSettingFileRecord>* records,
                                                   ZEPSettingLayerContent* content) {
  records->clear();
  content->clear();
  const std::string path = ZEPSQLiteSettingFilePath(directory, name);
  if (level) {
    // A published level is only ever replaced whole: a snapshot, no lock,
    // proven whole as ReadLevel does.
    LevelSnapshot snapshot;
    const HRESULT hr = ReadWholeLevel(path, limit, &snapshot);
    if (hr == S_OK) {
      *records = std::move(snapshot.records);
      *content = std::move(snapshot.content);
    }
    return hr;
  }
  if (!ZEPFindSettingFileObstacle(path).empty()) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;
  }
  if (ZEPProbeSettingFile(path) == ZEPSettingFileState::Missing) {
    return S_FALSE;
  }
  // Read-only under a reader's lock: the user's own file is changed in place
  // and must not be read in the middle of a save.
  ZEPSQLiteConnection connection;
  int rc = connection.Open(path, false);
  HRESULT hr = rc == SQLITE_OK
                   ? OpenedTheFileItself(connection, directory, name, ZEP_E_REPOSITORY_READ)
                   : ZEPSettingReadFailure(rc);
  if (hr == S_OK) {
    hr = CheckOpenedFile(connection, ZEPSettingReadFailure);
  }
  if (hr != S_OK) {
    return hr;
  }
  rc = connection.Prepare(false);
  if (rc == SQLITE_OK) rc = connection.Execute("BEGIN");
  if (rc != SQLITE_OK) {
    return ZEPSettingReadFailure(rc);
  }
  ZEPSettingFileFacts facts;
  hr = ZEPReadSettingFile(connection, content, &facts);
  if (ZEP_SUCCEEDED(hr)) {
    hr = ZEPReadSettingRecords(connection, facts.schemaVersion, limit, records);
  }
  connection.Execute("COMMIT");
  if (ZEP_FAILED(hr)) content->clear();
  return hr;
}

}  // namespace

std::shared_ptr<ZEPSettingStorage> ZEPMakeSQLiteSettingStorage() {
  return std::make_shared<ZEPSQLiteSettingStorage>();
}
