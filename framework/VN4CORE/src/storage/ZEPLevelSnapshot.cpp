#include "storage/ZEPLevelSnapshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "ZEPSettingLimits.h"
#include "storage/ZEPLevelPublishRecord.h"
#include "storage/ZEPSettingFileSystem.h"
#include "storage/ZEPSha256.h"

namespace {

// The pause before the third read (doubled before each next one: 20, 40,
// 80 ms...). The second read follows at once: it drops the cached pages
// that a first read may have been served mixed. A reader with a copy to
// serve meanwhile gives up after 5 reads (0.14 s of pauses); one without
// after 9 (2.5 s), long enough for a file server whose clients cache
// attributes for a second or two (GlusterFS's) to show the file as
// published.
constexpr int kFirstRetryPauseMilliseconds = 20;

// Reads the level's file at `path` once, and its publish record first.
// S_OK, S_FALSE (no file) or a failure; *again is set when the failure may
// be the file read while a publish replaced it (not the file as it is), so
// that another read may succeed. `fresh`: cached pages are dropped first.
HRESULT ReadLevelOnce(ZEPSettingBackend& backend, const std::string& path, bool fresh,
                      std::size_t recordLimit, bool checkBeside,
                      const std::set<std::string>* keysInUse, ZEPLevelSnapshot* snapshot,
                      bool* again) {
  *again = false;
  snapshot->file = ZEPSettingParsedFile();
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
  hr = backend.Parse(snapshot->bytes, keysInUse, recordLimit, &snapshot->file);
  if (hasRecord && !snapshot->recorded) {
    // Not the file the record names: a mix, or a file put in place by hand.
    // What it reads as tells which to say (a damaged file, or a level that
    // is not one publish whole), and it is read again either way.
    *again = true;
    snapshot->file = ZEPSettingParsedFile();
    return ZEP_FAILED(hr) ? hr : ZEP_E_LEVEL_NOT_WHOLE;
  }
  if (ZEP_FAILED(hr)) {
    // Bytes a record names are the file as published: their fault is the
    // file's. Others may be a mix.
    *again = !snapshot->recorded && hr != E_OUTOFMEMORY && hr != ZEP_E_LEVEL_FOREIGN_KEYS;
    return hr;
  }
  if (!checkBeside) return S_OK;
  // Published levels never have a journal or a log beside them: one there
  // means the file is (or was, until a crash) changed in place; its bytes
  // may be half written, or its newest pages be in the log alone. Anything
  // but a regular file there (a pipe, whose size tells nothing, a link) is
  // refused as in the user's own directory. Where one cannot even be looked
  // for, there may be one.
  for (const ZEPSettingBackend::BesideFile& each : backend.FilesBeside()) {
    if (!each.tellsChange) continue;
    std::string beside = path + each.suffix;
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
    snapshot->file = ZEPSettingParsedFile();
    snapshot->besideFile = std::move(beside);
    return hr;
  }
  return S_OK;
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
// (seconds; unset: not at all).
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
  ZEPLevelSnapshot snapshot;
  bool directoryThere = true;
};

}  // namespace

HRESULT ZEPReadWholeLevel(ZEPSettingBackend& backend, const std::string& path,
                          std::size_t recordLimit, ZEPLevelSnapshot* snapshot, bool checkBeside,
                          const std::set<std::string>* keysInUse, int attempts) {
  HRESULT hr = S_OK;
  int pause = kFirstRetryPauseMilliseconds;
  std::string lastBytes, lastRecord;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      pause *= 2;
    }
    bool again = false;
    hr = ReadLevelOnce(backend, path, attempt > 0, recordLimit, checkBeside, keysInUse, snapshot,
                       &again);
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
    snapshot->file = ZEPSettingParsedFile();
  }
  return hr;
}

std::chrono::milliseconds ZEPLevelLockWait() {
  return SecondsFromEnvironment(kLevelLockWaitVariable, 0);
}

HRESULT ZEPReadWholeLevelInTime(std::shared_ptr<ZEPSettingBackend> backend, const std::string& path,
                                const std::string& directory,
                                std::shared_ptr<const std::set<std::string>> keysInUse,
                                int attempts, const std::optional<ZEPLevelCopySource>& source,
                                ZEPLevelSnapshot* snapshot, bool* directoryThere) {
  const std::chrono::milliseconds bound = LevelReadTimeout();
  auto read = [backend, keysInUse, attempts, source](const std::string& file,
                                                     const std::string& folder,
                                                     ZEPLevelSnapshot* into, bool* there) {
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
    const HRESULT hr = ZEPReadWholeLevel(*backend, file, 0, into, true, keysInUse.get(), attempts);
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
      ZEPLevelSnapshot found;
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

HRESULT ZEPReadSnapshotFile(ZEPSettingBackend& backend, const std::string& path,
                            const std::set<std::string>* keysInUse, ZEPSettingParsedFile* file) {
  *file = ZEPSettingParsedFile();
  std::string bytes;
  const HRESULT hr =
      ZEPReadWholeFile(path, &bytes, static_cast<std::size_t>(ZEPSettingMaxFileBytes));
  if (hr != S_OK) {
    return hr;
  }
  return backend.Parse(bytes, keysInUse, 0, file);
}
