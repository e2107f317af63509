// The layered repository and the change notifier: the files it watches, what
// a commit changes, and reading layers again while the process runs.
#include <string>
#include <utility>
#include <vector>

#include "ZEPSettingStorage.h"
#include "settings/ZEPLayerRecordFacts.h"
#include "settings/ZEPLayeredSettingRepositoryImpl.h"
#include "settings/ZEPSettingChangeNotifier.h"
#include "settings/ZEPSettingLayerMerge.h"

namespace {

const ZEPSettingEntry* Find(const ZEPSettingLayerContent& layer, const std::string& key) {
  auto it = layer.find(key);
  return it != layer.end() ? &it->second : nullptr;
}

bool SameEntry(const ZEPSettingEntry* a, const ZEPSettingEntry* b) {
  const ZEPSettingEntry none;
  return (a != nullptr ? *a : none) == (b != nullptr ? *b : none);
}

// The keys whose entry differs between two contents of a layer; every key
// of either when `all`.
std::vector<std::string> DifferingKeys(const ZEPSettingLayerContent& was,
                                       const ZEPSettingLayerContent& is, bool all) {
  std::vector<std::string> keys;
  auto a = was.begin();
  auto b = is.begin();
  while (a != was.end() || b != is.end()) {
    const bool fromA = a != was.end() && (b == is.end() || a->first <= b->first);
    const bool fromB = b != is.end() && (a == was.end() || b->first <= a->first);
    const std::string& key = fromA ? a->first : b->first;
    if (all || !(fromA && fromB) || !(a->second == b->second)) keys.push_back(key);
    if (fromA) ++a;
    if (fromB) ++b;
  }
  return keys;
}

// Why a level's keys changed, from how it was served before and now.
ZEPSettingChangeCause CauseOf(ZEPSettingLevelSource was, ZEPSettingLevelSource is) {
  const bool wasRead = was == ZEPSettingLevelSource::File;
  switch (is) {
    case ZEPSettingLevelSource::File:
      if (was == ZEPSettingLevelSource::Absent) return ZEPSettingChangeLevelAppeared;
      return wasRead ? ZEPSettingChangeLevelPublished : ZEPSettingChangeLevelAvailable;
    case ZEPSettingLevelSource::Absent:
    case ZEPSettingLevelSource::Copy:
    case ZEPSettingLevelSource::Unavailable:
      break;
  }
  return ZEPSettingChangeLevelUnavailable;
}

// Whether two stamps name the same file in the same state.
bool SameFileState(const ZEPSettingFileStamp& a, const ZEPSettingFileStamp& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode && a.changes == b.changes;
}

}  // namespace

std::vector<ZEPSettingLayerFile> ZEPLayeredSettingRepositoryImpl::LayerFiles() const {
  const ChangeGuard guard(*this);
  std::vector<ZEPSettingLayerFile> files;
  if (!_plainName) return files;
  const std::string fileName = _storage->FileName(_name);
  const std::vector<std::string> changeFileNames = _storage->ChangeFileNames(_name);
  auto add = [&](std::size_t rank, const std::string& directory) {
    files.push_back({rank, directory, fileName, changeFileNames});
  };
  for (std::size_t rank = 0; rank < _referenceDirectories.size(); ++rank) {
    add(rank, _referenceDirectories[rank]);
  }
  if (!_administrationMode && _ownDirectory) add(_ownRank, *_ownDirectory);
  return files;
}

ZEPSettingKeyState ZEPLayeredSettingRepositoryImpl::StateWithOwn(std::string_view key,
                                                                 const ZEPSettingEntry* own) const {
  const Resolution resolution = ResolveWithOwn(key, own);
  ZEPSettingKeyState state;
  if (resolution.value != nullptr) state.value = *resolution.value;
  if (resolution.valueRank) {
    state.originLevel = LevelOfRank(*resolution.valueRank);
    state.fromCopy = *resolution.valueRank < _levelStatus.size() &&
                     _levelStatus[*resolution.valueRank].source == ZEPSettingLevelSource::Copy;
  }
  if (resolution.lockRank) state.lockLevel = LevelOfRank(*resolution.lockRank);
  return state;
}

ZEPSettingKeyState ZEPLayeredSettingRepositoryImpl::StateOf(std::string_view key) const {
  const ChangeGuard guard(*this);
  return StateWithOwn(key, EntryAt(_ownRank, key));
}

void ZEPLayeredSettingRepositoryImpl::TellCommit() {
  if (_undo.empty() || !_tellsCommits.load(std::memory_order_acquire)) return;
  // The keys changed since the last commit: each as it read then (its
  // entry at the rollback point) and as it reads now.
  std::vector<ZEPSettingKeyChange> changes;
  const int level = LevelOfRank(_ownRank);
  for (const auto& [key, entry] : _undo) {
    ZEPSettingKeyChange change;
    change.before = StateWithOwn(key, entry ? &*entry : nullptr);
    change.after = StateWithOwn(key, EntryAt(_ownRank, key));
    if (ZEPSettingChangedParts(change.before, change.after) == 0) continue;
    change.key = key;
    change.cause = ZEPSettingChangeOwnCommit;
    change.level = level;
    changes.push_back(std::move(change));
  }
  ZEPSettingChangeNotifierTell(_name, std::move(changes));
}

void ZEPLayeredSettingRepositoryImpl::ReloadLayers(const std::vector<std::size_t>& ranks,
                                                   std::vector<ZEPSettingKeyChange>* changes) {
  if (!_plainName) return;
  for (std::size_t rank : ranks) {
    if (rank == _ownRank) {
      ReloadOwnLayer(changes);
    } else if (rank < _referenceDirectories.size()) {
      ReloadLevel(rank, changes);
    }
  }
}

void ZEPLayeredSettingRepositoryImpl::ReloadLevel(std::size_t rank,
                                                  std::vector<ZEPSettingKeyChange>* changes) {
  ZEPSettingLayerStatus status;
  {
    const ChangeGuard guard(*this);
    status = _levelStatus[rank];
  }
  // Read without the lock, as at load: a level on a slow share keeps no
  // other thread waiting.
  ZEPSettingLayerContent content;
  ReadLevel(rank, &content, &status);

  const ChangeGuard guard(*this);
  const ZEPSettingLayerStatus was = _levelStatus[rank];
  // When the level starts or stops being served from its copy, every key it
  // holds may change its origin.
  const bool copyChanged =
      (was.source == ZEPSettingLevelSource::Copy) != (status.source == ZEPSettingLevelSource::Copy);
  const std::vector<std::string> keys = DifferingKeys(_referenceLevels[rank], content, copyChanged);
  std::vector<ZEPSettingKeyState> before;
  before.reserve(keys.size());
  for (const std::string& key : keys) before.push_back(StateWithOwn(key, EntryAt(_ownRank, key)));
  _referenceLevels[rank] = std::move(content);
  _levelStatus[rank] = status;
  // What reads answer may change with the level: readers that keep what
  // they read look again.
  ++_changeCount;
  const ZEPSettingChangeCause cause = CauseOf(was.source, status.source);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ZEPSettingKeyChange change;
    change.after = StateWithOwn(keys[i], EntryAt(_ownRank, keys[i]));
    if (ZEPSettingChangedParts(before[i], change.after) == 0) continue;
    change.key = keys[i];
    change.before = std::move(before[i]);
    change.cause = cause;
    change.level = LevelOfRank(rank);
    changes->push_back(std::move(change));
  }
}

void ZEPLayeredSettingRepositoryImpl::ReloadOwnLayer(std::vector<ZEPSettingKeyChange>* changes) {
  // Held while the file is read, as a save holds it: what this process
  // saves meanwhile must not be taken up as what the file held before.
  const ChangeGuard guard(*this);
  if (!_ownDirectory) return;
  // A file that could not be read at load is taken up once it can be read
  // (or is gone): until then every save was refused over it, and the
  // working set held only this process's changes, which stay. The
  // environment's faults refuse every save whatever the file holds.
  const bool unreadAtLoad = ZEP_FAILED(_ownLoadResult);
  if (unreadAtLoad && (_ownLoadResult == ZEP_E_BAD_ADMINISTRATION_MODE ||
                       _ownLoadResult == ZEP_E_NO_ADMINISTRATION_DIRECTORY ||
                       _ownLoadResult == ZEP_E_BAD_REPOSITORY_NAME)) {
    return;
  }
  ZEPSettingLayerContent after;
  ZEPSettingFileRecord record;
  ZEPSettingFileStamp stamp;
  ZEPSettingLevelSource source;
  std::string file;
  if (_administrationMode) {
    ZEPSettingLevelRead read;
    const HRESULT hr = _storage->ReadLevel(*_ownDirectory, _name, "", &after, &read);
    // A level that cannot be read now (its directory went away, a change in
    // place) keeps what the administrator holds: nothing is taken up.
    if (hr != S_OK || read.source == ZEPSettingLevelSource::Unavailable) return;
    record = read.record;
    source = read.source;
    file = read.file;
  } else {
    // After this process's own save (or a change of the directory that left
    // the file alone) the file still stands as last read or saved: its
    // identity and change counter tell so without reading it.
    if (_ownStamp.known && _storage->Stamp(*_ownDirectory, _name, &stamp) == S_OK &&
        SameFileState(stamp, _ownStamp)) {
      return;
    }
    const HRESULT hr = _storage->Read(*_ownDirectory, _name, &after, &record, &stamp);
    if (ZEP_FAILED(hr)) return;  // kept as it is; the next change of the file tries again
    // The file as this process last read or saved it: nothing to take up.
    if (hr == S_OK && SameFileState(stamp, _ownStamp)) return;
    source = hr == S_OK ? ZEPSettingLevelSource::File : ZEPSettingLevelSource::Absent;
    file = _storage->FailedFile(*_ownDirectory, _name, S_OK);
  }
  ZEPNormalizeSettingLayer(after);

  // The keys whose entry in the file changed since it was last read or
  // saved: what the file held is _fileBase's entry where one is noted, else
  // the working set's.
  std::vector<std::string> keys;
  {
    ZEPSettingLayerContent was;
    for (const auto& [key, entry] : _working) {
      if (_fileBase.find(key) == _fileBase.end()) was.emplace(key, entry);
    }
    for (const auto& [key, entry] : _fileBase) {
      if (entry) was.emplace(key, *entry);
    }
    keys = DifferingKeys(was, after, false);
  }
  std::vector<ZEPSettingKeyState> before;
  before.reserve(keys.size());
  for (const std::string& key : keys) before.push_back(StateWithOwn(key, EntryAt(_ownRank, key)));

  // Taken up as a save takes up the file it read again: each part of a key
  // this process did not change takes the file's.
  ZEPTakeUpFile(_working, _undo, _fileBase, after);
  ++_changeCount;
  // The file holds `after` now: a key differs from it only where this
  // process changed it and did not save it.
  ZEPNotedEntries fileBase;
  for (const auto& [key, noted] : _fileBase) {
    const ZEPSettingEntry* inFile = Find(after, key);
    const ZEPSettingEntry* mine = EntryAt(_ownRank, key);
    if (!SameEntry(inFile, mine)) {
      fileBase.emplace(key,
                       inFile != nullptr ? std::optional<ZEPSettingEntry>(*inFile) : std::nullopt);
    }
  }
  _fileBase = std::move(fileBase);
  if (!_administrationMode) _ownStamp = stamp;
  _ownStatus.record = ZEPLayerRecordFacts(std::move(record));
  _ownStatus.source = source;
  if (unreadAtLoad) {
    // Read now: saves go to it from here on.
    if (_loadResult == _ownLoadResult) {
      _loadResult = S_OK;
      _loadFailureFile.clear();
    }
    _ownLoadResult = S_OK;
    _ownStatus.problem = S_OK;
    _ownStatus.problemFile.clear();
    _ownStatus.file = file;
  }
  if (_administrationMode && _ownRank < _levelStatus.size()) _levelStatus[_ownRank] = _ownStatus;

  const ZEPSettingChangeCause cause = !_administrationMode ? ZEPSettingChangeUserFileSaved
                                      : unreadAtLoad       ? ZEPSettingChangeLevelAvailable
                                                           : ZEPSettingChangeLevelPublished;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ZEPSettingKeyChange change;
    change.after = StateWithOwn(keys[i], EntryAt(_ownRank, keys[i]));
    if (ZEPSettingChangedParts(before[i], change.after) == 0) continue;
    change.key = keys[i];
    change.before = std::move(before[i]);
    change.cause = cause;
    change.level = LevelOfRank(_ownRank);
    changes->push_back(std::move(change));
  }
}
