// The settings storage: the rules every backend's files are kept by (told in
// ZEPSettingStorage.h), written once over the backend's bytes in, bytes out
// and transactions.
#include "ZEPSettingStorage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingLimits.h"
#include "storage/ZEPLevelCopies.h"
#include "storage/ZEPLevelPublishRecord.h"
#include "storage/ZEPLevelSnapshot.h"
#include "storage/ZEPLevelVersionMark.h"
#include "storage/ZEPRepositoryName.h"
#include "storage/ZEPSaveIdentity.h"
#include "storage/ZEPSettingFileSystem.h"
#include "storage/ZEPSettingLayerChanges.h"
#include "storage/ZEPSettingSavePlan.h"
#include "storage/ZEPSha256.h"

namespace {

std::vector<std::string> SuffixesBeside(const ZEPSettingBackend& backend) {
  std::vector<std::string> suffixes;
  for (const ZEPSettingBackend::BesideFile& each : backend.FilesBeside()) {
    suffixes.push_back(each.suffix);
  }
  return suffixes;
}

// A level's file read whole at `fileVersion` whose copy (`copyBytes`, kept
// at `copyPath`) holds a later version: the level went back (an old file
// put in its place), and the copy refuses to follow it. Serves the copy
// into *content and *read, saying why, and answers true; false (nothing
// changed) when the copy is not of a later version, or does not parse.
bool ServeNewerCopy(ZEPSettingBackend& backend, const std::string& copyBytes,
                    const std::string& copyPath, const std::string& levelFile,
                    std::int64_t fileVersion, const std::set<std::string>* keysInUse,
                    ZEPSettingLayerContent* content, ZEPSettingLevelRead* read) {
  ZEPSettingParsedFile copied;
  if (backend.Parse(copyBytes, keysInUse, 0, &copied) != S_OK ||
      copied.last.version <= fileVersion) {
    return false;
  }
  *content = std::move(copied.content);
  read->source = ZEPSettingLevelSource::Copy;
  read->file = copyPath;
  read->record = copied.last;
  read->copiedAt = ZEPFileTimeUtc(copyPath);
  read->problem = ZEP_E_LEVEL_OLDER_THAN_COPY;
  read->problemFile = levelFile;
  read->refusedVersion = fileVersion;
  return true;
}

}  // namespace

ZEPSettingStorage::ZEPSettingStorage(std::shared_ptr<ZEPSettingBackend> backend)
    : _backend(backend ? std::move(backend) : ZEPMakeSQLiteSettingBackend()) {}

ZEPSettingStorage::~ZEPSettingStorage() {}

std::shared_ptr<ZEPSettingStorage> ZEPMakeSettingStorage(
    std::shared_ptr<ZEPSettingBackend> backend) {
  return std::make_shared<ZEPSettingStorage>(std::move(backend));
}

std::string ZEPSettingStorage::FileName(const std::string& name) const {
  return _backend->FileName(name);
}

std::string ZEPSettingStorage::FilePath(const std::string& directory,
                                        const std::string& name) const {
  return ZEPSettingFileIn(directory, _backend->FileName(name));
}

std::string ZEPSettingStorage::LockFilePath(const std::string& directory,
                                            const std::string& name) const {
  return FilePath(directory, name) + ".lock";
}

std::string ZEPSettingStorage::PublishRecordPath(const std::string& directory,
                                                 const std::string& name) const {
  return ZEPLevelPublishRecordPath(FilePath(directory, name));
}

std::string ZEPSettingStorage::VersionMarkPath(const std::string& directory,
                                               const std::string& name) const {
  return ZEPLevelVersionMarkPath(FilePath(directory, name));
}

std::vector<std::string> ZEPSettingStorage::ChangeFileNames(const std::string& name) const {
  std::vector<std::string> names;
  const std::string file = _backend->FileName(name);
  for (const ZEPSettingBackend::BesideFile& each : _backend->FilesBeside()) {
    if (each.tellsChange) names.push_back(file + each.suffix);
  }
  return names;
}

std::string ZEPSettingStorage::FailedFile(const std::string& directory, const std::string& name,
                                          HRESULT code) const {
  const std::string path = FilePath(directory, name);
  if (code == ZEP_E_REPOSITORY_NOT_A_FILE) {
    const std::string obstacle = ZEPFindSettingFileObstacle(path, SuffixesBeside(*_backend));
    if (!obstacle.empty()) return obstacle;
  }
  if (code == ZEP_E_LEVEL_LOCKED || code == ZEP_E_LEVEL_LOCK_STALE) {
    return LockFilePath(directory, name);
  }
  return path;
}

void ZEPSettingStorage::SetKeysInUse(std::shared_ptr<const std::set<std::string>> keys) {
  const std::lock_guard<std::mutex> held(_keysMutex);
  _keysInUse = std::move(keys);
}

std::shared_ptr<const std::set<std::string>> ZEPSettingStorage::KeysInUse() const {
  const std::lock_guard<std::mutex> held(_keysMutex);
  return _keysInUse;
}

HRESULT ZEPSettingStorage::Read(const std::string& directory, const std::string& name,
                                ZEPSettingLayerContent* content, ZEPSettingFileRecord* last,
                                ZEPSettingFileStamp* stamp) {
  content->clear();
  return _backend->ReadInPlace(directory, name, content, last, stamp);
}

HRESULT ZEPSettingStorage::Stamp(const std::string& directory, const std::string& name,
                                 ZEPSettingFileStamp* stamp) {
  ZEPSettingFileStamp state;
  const HRESULT hr = _backend->StampInPlace(directory, name, &state);
  if (stamp != nullptr) *stamp = state;
  return hr;
}

HRESULT ZEPSettingStorage::Write(const std::string& directory, const std::string& name,
                                 const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                 ZEPSettingLayerContent* contentAfter,
                                 ZEPSettingFileRecord* recorded, ZEPSettingFileStamp* stamp,
                                 bool* reread) {
  if (!ZEPIsPlainRepositoryName(name.c_str())) {
    return ZEP_E_BAD_REPOSITORY_NAME;
  }
  // Decided inside the backend's transaction, from the file as it is there.
  ZEPSettingSave save;
  const ZEPSettingSavePlan plan = [&](const ZEPSettingLayerContent& held,
                                      const ZEPSettingFileRecord& last) -> const ZEPSettingSave& {
    save = ZEPPlanSettingSave(held, changes, replaceAll, last.version + 1);
    return save;
  };
  ZEPSettingLayerContent held;
  ZEPSettingFileStamp state = stamp != nullptr ? *stamp : ZEPSettingFileStamp();
  bool wholeFile = true;
  const HRESULT hr = _backend->ChangeInPlace(directory, name, changes, replaceAll, plan, &held,
                                             &state, &wholeFile);
  if (ZEP_FAILED(hr)) {
    return hr;
  }
  // What the file holds now is what it held with the save's entries.
  if (wholeFile && contentAfter != nullptr) {
    if (replaceAll) held.clear();
    ZEPApplySettingChanges(held, save.entries);
    *contentAfter = std::move(held);
  }
  if (stamp != nullptr) *stamp = state;
  if (recorded != nullptr) *recorded = std::move(save.record);
  if (reread != nullptr) *reread = wholeFile;
  return S_OK;
}

HRESULT ZEPSettingStorage::ReadLevel(const std::string& directory, const std::string& name,
                                     const std::string& copies, ZEPSettingLayerContent* content,
                                     ZEPSettingLevelRead* read) {
  content->clear();
  *read = ZEPSettingLevelRead();
  const std::string path = FilePath(directory, name);
  // A copies directory that someone else controls could serve their level
  // as the administrator's: not used at all.
  std::string usedCopies = copies;
  if (!copies.empty()) {
    read->copiesProblem = ZEPLevelCopiesProblem(copies);
    if (!read->copiesProblem.empty()) usedCopies.clear();
  }
  const std::string copyPath =
      usedCopies.empty() ? std::string() : ZEPLevelCopyPath(*_backend, usedCopies, directory, name);
  ZEPLevelSnapshot snapshot;
  bool directoryThere = true;
  const std::shared_ptr<const std::set<std::string>> keysInUse = KeysInUse();
  // A copy to serve meanwhile makes the reader less patient.
  const bool copyKept =
      !usedCopies.empty() && ZEPProbeSettingFile(copyPath) == ZEPSettingFileState::Regular;
  // A copy that says what it was taken from lets the level be looked at
  // instead of read.
  std::string sourceText;
  ZEPSettingParsedFile copied;
  const std::optional<ZEPLevelCopySource> source =
      copyKept ? ZEPLevelCopyAndSource(*_backend, copyPath, keysInUse.get(), &sourceText, &copied)
               : std::nullopt;
  HRESULT hr =
      ZEPReadWholeLevelInTime(_backend, path, directory, keysInUse,
                              copyKept ? kZEPLevelReadAttempts : kZEPPatientLevelReadAttempts,
                              source, &snapshot, &directoryThere);
  if (hr == S_OK && snapshot.unchanged) {
    *content = std::move(copied.content);
    read->source = ZEPSettingLevelSource::File;
    read->file = path;
    read->record = copied.last;
    read->provenWhole = true;
    read->lookedAtOnly = true;
    return S_OK;
  }
  if (hr == S_OK) {
    if (!usedCopies.empty()) {
      std::string kept;
      const bool copyRead =
          ZEPReadWholeFile(copyPath, &kept, static_cast<std::size_t>(ZEPSettingMaxFileBytes)) ==
          S_OK;
      if (copyRead && kept == snapshot.bytes) {
        // The level as the copy holds it: nothing to keep but what it was
        // taken from.
        ZEPKeepLevelCopySource(copyPath, snapshot.bytes, snapshot, sourceText);
      } else if (copyRead &&
                 ServeNewerCopy(*_backend, kept, copyPath, path, snapshot.file.last.version,
                                keysInUse.get(), content, read)) {
        return S_OK;
      } else if (ZEPKeepLevelCopy(copyPath, usedCopies, snapshot.bytes)) {
        ZEPKeepLevelCopySource(copyPath, snapshot.bytes, snapshot, sourceText);
      }
    }
    *content = std::move(snapshot.file.content);
    read->source = ZEPSettingLevelSource::File;
    read->file = path;
    read->record = snapshot.file.last;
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
    ZEPSettingParsedFile copy;
    if (ZEPReadSnapshotFile(*_backend, copyPath, keysInUse.get(), &copy) == S_OK) {
      *content = std::move(copy.content);
      read->source = ZEPSettingLevelSource::Copy;
      read->file = copyPath;
      read->record = copy.last;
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

HRESULT ZEPSettingStorage::ReadOwnLevel(const std::string& directory, const std::string& name,
                                        ZEPSettingLayerContent* content,
                                        ZEPSettingLevelRead* read) {
  HRESULT hr = ReadLevel(directory, name, "", content, read);
  if (hr != ZEP_E_LEVEL_CHANGED_IN_PLACE) {
    return hr;
  }
  // The level is the administrator's own: its interrupted change is taken
  // in, as for any own file, and the level read again.
  const HRESULT settled = _backend->SettleInPlace(directory, name);
  if (ZEP_FAILED(settled)) {
    read->problem = settled;
    read->problemFile = FailedFile(directory, name, settled);
    return settled;
  }
  return ReadLevel(directory, name, "", content, read);
}

HRESULT ZEPSettingStorage::Publish(const std::string& directory, const std::string& name,
                                   const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                   ZEPSettingLayerContent* contentAfter,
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
  const std::string path = FilePath(directory, name);
  if (ZEPProbeSettingFile(path) == ZEPSettingFileState::NotAFile) {
    return ZEP_E_REPOSITORY_NOT_A_FILE;
  }
  const std::string lockPath = LockFilePath(directory, name);
  const std::string holder = ZEPDescribeCurrentProcess();
  hr = ZEPTakeLockFile(lockPath, holder, detail, ZEPLevelLockWait());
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
  // and interrupted has a journal or a log beside it: taken in first, as
  // the file's owner does, so that the publish starts from a whole file
  // that holds every change made to it. (One that cannot be looked for is
  // looked for again there.)
  for (const ZEPSettingBackend::BesideFile& each : _backend->FilesBeside()) {
    struct stat status;
    if (each.tellsChange &&
        (lstat((path + each.suffix).c_str(), &status) == 0 || errno != ENOENT)) {
      hr = _backend->SettleInPlace(directory, name);
      if (ZEP_FAILED(hr)) {
        return release(hr);
      }
      break;
    }
  }
  // The level as it is now, proven whole (nothing is published over a mix
  // of two publishes), records included, and the new content.
  ZEPLevelSnapshot current;
  hr = ZEPReadWholeLevel(*_backend, path, ZEPSettingKeptRecords, &current, false, nullptr,
                         kZEPPatientLevelReadAttempts);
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
  const std::int64_t highest = std::max({mark, current.recordVersion, current.file.last.version});
  ZEPSettingLayerContent& content = current.file.content;
  ZEPSettingSave save = ZEPPlanSettingSave(content, changes, replaceAll, highest + 1);
  if (replaceAll) content.clear();
  ZEPApplySettingChanges(content, save.entries);

  // The new file is made whole in memory, then its publish record and the
  // file itself are written beside the old ones and renamed over them, the
  // record first: a reader finds the file the record names, or the one it
  // replaces, which the record names too.
  std::vector<ZEPSettingFileRecord> records(current.file.records.rbegin(),
                                            current.file.records.rend());
  records.push_back(save.record);
  std::string published;
  hr = _backend->Serialise(content, records, &published);
  if (ZEP_FAILED(hr)) {
    return release(hr);
  }
  if (published.size() > static_cast<std::size_t>(ZEPSettingMaxFileBytes)) {
    return release(ZEP_E_REPOSITORY_TOO_LARGE);
  }
  ZEPLevelPublishRecord publishRecord;
  publishRecord.version = save.record.version;
  publishRecord.size = published.size();
  publishRecord.digest = ZEPSha256Hex(published);
  if (existed) {
    publishRecord.hasPrevious = true;
    publishRecord.previousSize = current.bytes.size();
    publishRecord.previousDigest = ZEPSha256Hex(current.bytes);
  }
  // The mark first: a publish stopped after it leaves a version unused,
  // never one used twice.
  hr = save.record.version > mark
           ? ZEPReplaceFileWhole(markPath, ZEPFormatLevelVersionMark(save.record.version), 0644)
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
    *recorded = std::move(save.record);
  }
  if (detail != nullptr) *detail = unsafe;
  return S_OK;
}

HRESULT ZEPSettingStorage::History(const std::string& directory, const std::string& name,
                                   bool level, std::size_t limit,
                                   std::vector<ZEPSettingFileRecord>* records) {
  ZEPSettingLayerContent content;
  return HistoryAndContent(directory, name, level, limit, records, &content);
}

HRESULT ZEPSettingStorage::HistoryAndContent(const std::string& directory, const std::string& name,
                                             bool level, std::size_t limit,
                                             std::vector<ZEPSettingFileRecord>* records,
                                             ZEPSettingLayerContent* content) {
  records->clear();
  content->clear();
  if (!level) {
    const HRESULT hr = _backend->RecordsInPlace(directory, name, limit, records, content);
    if (ZEP_FAILED(hr)) {
      records->clear();
      content->clear();
    }
    return hr;
  }
  // A published level is only ever replaced whole: a snapshot, no lock,
  // proven whole as ReadLevel does.
  ZEPLevelSnapshot snapshot;
  const HRESULT hr = ZEPReadWholeLevel(*_backend, FilePath(directory, name), limit, &snapshot, true,
                                       nullptr, kZEPPatientLevelReadAttempts);
  if (hr == S_OK) {
    *records = std::move(snapshot.file.records);
    *content = std::move(snapshot.file.content);
  }
  return hr;
}
