#include "settings/ZEPLayeredSettingRepositoryImpl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <utility>

#include "ZEPEnvironment.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSysParamMap.h"
#include "ZEPSysSettingController.h"
#include "core/ZEPUnicodeStringAccess.h"
#include "settings/ZEPDeferredCancellation.h"
#include "settings/ZEPLayerRecordFacts.h"
#include "settings/ZEPSettingKeysInUse.h"
#include "settings/ZEPSettingLayerMerge.h"
#include "storage/ZEPRepositoryName.h"

namespace {

const char* NonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// ZEPLevelUnavailable: for each level, whether the own layer may change
// while that level cannot be read and has no copy ("open"), or not
// ("closed", the default); ':'-separated, level 0 first, the last word
// standing for the levels after it. A word that is neither is "closed".
std::vector<bool> LevelPolicies(const char* list) {
  std::vector<bool> open;
  if (list == nullptr) return open;
  std::string word;
  for (const char* p = list;; ++p) {
    if (*p == ':' || *p == '\0') {
      open.push_back(word == "open");
      word.clear();
      if (*p == '\0') break;
    } else {
      word.push_back(*p);
    }
  }
  return open;
}

// ZEPSettingAdministrationLevel: a level's number, in decimal digits (0
// when unset or empty); none for anything else.
std::optional<std::size_t> AdministeredLevel(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  std::size_t level = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || p - text >= 6) return std::nullopt;
    level = level * 10 + static_cast<std::size_t>(*p - '0');
  }
  return level;
}

// Whether two keys hold the same text; inline, as the keys a read asks for
// are short and libc's strcmp costs more to set up than to compare them.
bool SameKeyText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

std::vector<std::string> SplitDirectories(const char* list) {
  std::vector<std::string> directories;
  if (list == nullptr) {
    return directories;
  }
  std::string current;
  for (const char* p = list;; ++p) {
    if (*p == ':' || *p == '\0') {
      // Empty entries ("a::b", a trailing ':') name no directory.
      if (!current.empty()) {
        directories.push_back(current);
      }
      current.clear();
      if (*p == '\0') {
        break;
      }
    } else {
      current.push_back(*p);
    }
  }
  return directories;
}

}  // namespace

std::shared_ptr<ZEPSettingRepository> ZEPMakeLayeredSettingRepository(
    const char* repositoryName, std::shared_ptr<ZEPSettingStorage> storage) {
  if (!storage) {
    storage = ZEPMakeSettingStorage();
  }
  return std::make_shared<ZEPLayeredSettingRepositoryImpl>(repositoryName, std::move(storage));
}

ZEPLayeredSettingRepositoryImpl::ZEPLayeredSettingRepositoryImpl(
    const char* repositoryName, std::shared_ptr<ZEPSettingStorage> storage)
    : _name(repositoryName != nullptr ? repositoryName : ""),
      _plainName(ZEPIsPlainRepositoryName(repositoryName)),
      _storage(std::move(storage)) {
  Load();
}

ZEPLayeredSettingRepositoryImpl::~ZEPLayeredSettingRepositoryImpl() {}

void ZEPLayeredSettingRepositoryImpl::Load() {
  // Only "1" and "0" mean something; an empty value is as good as none.
  const char* mode = std::getenv("ZEPSettingAdministrationMode");
  const bool modeValid = mode == nullptr || mode[0] == '\0' || std::strcmp(mode, "0") == 0 ||
                         std::strcmp(mode, "1") == 0;
  _administrationMode = modeValid && mode != nullptr && std::strcmp(mode, "1") == 0;
  _referenceDirectories = SplitDirectories(std::getenv("ZEPReferenceSettingPath"));
  _levelsFailOpen = LevelPolicies(std::getenv("ZEPLevelUnavailable"));
  // The level administered: 0 unless ZEPSettingAdministrationLevel names
  // another one of the directories.
  const std::optional<std::size_t> administered =
      AdministeredLevel(std::getenv("ZEPSettingAdministrationLevel"));
  const bool levelValid =
      !_administrationMode ||
      (administered && (*administered == 0 || *administered < _referenceDirectories.size()));
  // In administration mode the own layer is that level, which exists even
  // when no reference directory is named (it then cannot be saved).
  _referenceLevels.assign(
      std::max<std::size_t>(_referenceDirectories.size(), _administrationMode ? 1 : 0),
      ZEPSettingLayerContent());
  if (_administrationMode) {
    _ownRank = levelValid ? *administered : 0;
    if (_ownRank < _referenceDirectories.size()) {
      _ownDirectory = _referenceDirectories[_ownRank];
    }
  } else {
    _ownRank = _referenceDirectories.size();
    if (std::string user = ZEPUserSettingDirectory(); !user.empty()) {
      _ownDirectory = std::move(user);
    }
    if (const char* cache = NonEmptyEnvironment("XDG_CACHE_HOME"); cache && cache[0] == '/') {
      _copiesDirectory = std::string(cache) + "/zep/levels";
    } else if (const char* home = NonEmptyEnvironment("HOME")) {
      _copiesDirectory = std::string(home) + "/.cache/zep/levels";
    }
  }

  if (!_plainName) {
    _ownLoadResult = ZEP_E_BAD_REPOSITORY_NAME;
    _loadResult = ZEP_E_BAD_REPOSITORY_NAME;
    return;
  }
  {
    // A request that comes meanwhile waits for the thread's next
    // cancellation point.
    const ZEPDeferredCancellation deferred;
    // Other people's levels hold the settings' keys, and little beyond
    // them; the administrator's own level is read whatever it holds, so
    // that it can be mended.
    _storage->SetKeysInUse(ZEPSettingKeysInUse());
    ReadLevels();
    if (_administrationMode) _storage->SetKeysInUse(nullptr);
    ReadOwnLayer();
  }
  // The environment's faults first: they refuse every save, whatever the
  // files hold.
  if (!modeValid) {
    _ownLoadResult = ZEP_E_BAD_ADMINISTRATION_MODE;
    _loadFailureFile.clear();
  } else if (_administrationMode && _referenceDirectories.empty()) {
    _ownLoadResult = ZEP_E_NO_ADMINISTRATION_DIRECTORY;
    _loadFailureFile.clear();
  } else if (!levelValid) {
    _ownLoadResult = ZEP_E_BAD_ADMINISTRATION_LEVEL;
    _loadFailureFile.clear();
  }
  _loadResult = _ownLoadResult;
}

void ZEPLayeredSettingRepositoryImpl::ReadLevels() {
  _levelStatus.assign(_referenceLevels.size(), ZEPSettingLayerStatus());
  for (std::size_t level = 0; level < _referenceLevels.size(); ++level) {
    ZEPSettingLayerStatus& status = _levelStatus[level];
    status.level = static_cast<int>(level);
    status.own = level == _ownRank;
    if (level < _referenceDirectories.size()) status.directory = _referenceDirectories[level];
    if (level == _ownRank || level >= _referenceDirectories.size()) {
      continue;  // the own layer is read below
    }
    ReadLevel(level, &_referenceLevels[level], &status);
  }
}

void ZEPLayeredSettingRepositoryImpl::ReadLevel(std::size_t level, ZEPSettingLayerContent* content,
                                                ZEPSettingLayerStatus* status) const {
  // Other people's files: a snapshot, never changed by reading; the
  // user's last good copy serves when the file cannot be read.
  ZEPSettingLevelRead read;
  _storage->ReadLevel(_referenceDirectories[level], _name, _copiesDirectory, content, &read);
  status->source = read.source;
  status->file = read.file.empty() ? read.problemFile : read.file;
  status->record = ZEPLayerRecordFacts(std::move(read.record));
  status->problem = read.source == ZEPSettingLevelSource::Copy ||
                            read.source == ZEPSettingLevelSource::Unavailable
                        ? read.problem
                        : S_OK;
  status->problemFile = status->problem != S_OK ? read.problemFile : std::string();
  status->copiedAt = read.copiedAt;
  status->copiesProblem = read.copiesProblem;
  status->provenWhole = read.provenWhole;
  status->refusedVersion = read.refusedVersion;
  if (read.source == ZEPSettingLevelSource::Unavailable) {
    content->clear();
  }
}

void ZEPLayeredSettingRepositoryImpl::ReadOwnLayer() {
  _ownStatus = ZEPSettingLayerStatus();
  _ownStatus.own = true;
  _ownStatus.level = _administrationMode ? static_cast<int>(_ownRank) : ZEPSettingLevelUser;
  if (!_ownDirectory) {
    return;
  }
  _ownStatus.directory = *_ownDirectory;
  HRESULT hr;
  if (_administrationMode) {
    // The administrator's level, read as every user reads it (one changed
    // in place and interrupted is mended first); no copy stands in for it: a
    // level that cannot be read is never published over.
    ZEPSettingLevelRead read;
    hr = _storage->ReadOwnLevel(*_ownDirectory, _name, &_working, &read);
    if (ZEP_FAILED(hr) && read.problemFile == *_ownDirectory) {
      // The administrator's level directory does not exist yet: publishing
      // makes it.
      hr = S_FALSE;
      read.source = ZEPSettingLevelSource::Absent;
      read.problemFile.clear();
    }
    _ownStatus.source = read.source;
    _ownStatus.file = read.file.empty() ? read.problemFile : read.file;
    _ownStatus.record = ZEPLayerRecordFacts(std::move(read.record));
    _ownStatus.provenWhole = read.provenWhole;
    if (ZEP_FAILED(hr)) {
      _ownStatus.problem = hr;
      _ownStatus.problemFile = read.problemFile;
    }
  } else {
    hr = _storage->Read(*_ownDirectory, _name, &_working, &_ownStatus.record, &_ownStamp);
    _ownStatus.record = ZEPLayerRecordFacts(std::move(_ownStatus.record));
    _ownStatus.file = _storage->FailedFile(*_ownDirectory, _name, S_OK);
    _ownStatus.source = hr == S_OK      ? ZEPSettingLevelSource::File
                        : hr == S_FALSE ? ZEPSettingLevelSource::Absent
                                        : ZEPSettingLevelSource::Unavailable;
    if (ZEP_FAILED(hr)) {
      _ownStatus.problem = hr;
      _ownStatus.problemFile = _storage->FailedFile(*_ownDirectory, _name, hr);
    }
  }
  if (ZEP_FAILED(hr)) {
    _working.clear();
    _ownLoadResult = hr;
    _loadFailureFile = _ownStatus.problemFile;
  }
  ZEPNormalizeSettingLayer(_working);
  if (_administrationMode && _ownRank < _levelStatus.size()) _levelStatus[_ownRank] = _ownStatus;
}

bool ZEPLayeredSettingRepositoryImpl::FailsOpen(std::size_t rank) const {
  if (_levelsFailOpen.empty()) return false;
  return rank < _levelsFailOpen.size() ? _levelsFailOpen[rank] : _levelsFailOpen.back();
}

const ZEPSettingLayerStatus* ZEPLayeredSettingRepositoryImpl::BlockingLevel() const {
  for (std::size_t rank = 0; rank < _ownRank && rank < _levelStatus.size(); ++rank) {
    if (_levelStatus[rank].source == ZEPSettingLevelSource::Unavailable && !FailsOpen(rank)) {
      return &_levelStatus[rank];
    }
  }
  return nullptr;
}

bool ZEPLayeredSettingRepositoryImpl::IsBlockedByUnavailableLevel() const {
  return BlockingLevel() != nullptr;
}

std::string ZEPLayeredSettingRepositoryImpl::LockLeftBy(HRESULT code, const std::string& directory,
                                                        const std::string& name,
                                                        const std::string& detail) const {
  // A failed publish names its own lock only when it could not remove it.
  if (!_administrationMode || detail.empty() || code == ZEP_E_LEVEL_LOCKED ||
      code == ZEP_E_LEVEL_LOCK_STALE || code == ZEP_E_LEVEL_DIRECTORY_UNSAFE) {
    return std::string();
  }
  return _storage->FailedFile(directory, name, ZEP_E_LEVEL_LOCKED);
}

HRESULT ZEPLayeredSettingRepositoryImpl::SaveFailed(HRESULT code, const std::string& file,
                                                    const std::string& detail) {
  _lastSaveProblem = {code, file, detail, std::string(), std::string()};
  return code;
}

std::vector<ZEPSettingLayerStatus> ZEPLayeredSettingRepositoryImpl::GetLayers() const {
  const ChangeGuard guard(*this);
  std::vector<ZEPSettingLayerStatus> layers = _levelStatus;
  for (std::size_t rank = 0; rank < layers.size(); ++rank) {
    layers[rank].failsOpen = rank < _ownRank &&
                             layers[rank].source == ZEPSettingLevelSource::Unavailable &&
                             FailsOpen(rank);
  }
  if (!_administrationMode) layers.push_back(_ownStatus);
  return layers;
}

HRESULT ZEPLayeredSettingRepositoryImpl::HistoryFileOf(int level, std::string* directory,
                                                       bool* isLevel) const {
  const ChangeGuard guard(*this);
  *isLevel = true;
  if (level == ZEPSettingLevelUser && !_administrationMode) {
    if (!_ownDirectory) return E_INVALIDARG;
    *directory = *_ownDirectory;
    *isLevel = false;
  } else if (level >= 0 && static_cast<std::size_t>(level) < _referenceDirectories.size()) {
    *directory = _referenceDirectories[static_cast<std::size_t>(level)];
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT ZEPLayeredSettingRepositoryImpl::GetHistory(int level, std::size_t limit,
                                                    std::vector<ZEPSettingFileRecord>* records) {
  std::string directory;
  bool isLevel = true;
  if (const HRESULT hr = HistoryFileOf(level, &directory, &isLevel); ZEP_FAILED(hr)) return hr;
  ZEPDeferredCancellation deferred;
  const HRESULT hr = _storage->History(directory, _name, isLevel, limit, records);
  deferred.ActOnRequest();
  return hr;
}

HRESULT ZEPLayeredSettingRepositoryImpl::SetLockReason(const char* reason) {
  const char* text = reason != nullptr ? reason : "";
  if (!ZEPIsStorableLockReason(text, std::strlen(text))) return E_INVALIDARG;
  const ChangeGuard guard(*this);
  _lockReason = text;
  return S_OK;
}

ZEPSettingSaveProblem ZEPLayeredSettingRepositoryImpl::GetLastSaveProblem() const {
  const ChangeGuard guard(*this);
  return _lastSaveProblem;
}

HRESULT ZEPLayeredSettingRepositoryImpl::GetLoadResult() const {
  const ChangeGuard guard(*this);
  return _loadResult;
}

std::string ZEPLayeredSettingRepositoryImpl::GetLoadFailureFile() const {
  const ChangeGuard guard(*this);
  return _loadFailureFile;
}

std::size_t ZEPLayeredSettingRepositoryImpl::LayerCount() const {
  // The user's layer takes part only in user mode.
  return _administrationMode ? _referenceLevels.size() : _referenceLevels.size() + 1;
}

const ZEPSettingEntry* ZEPLayeredSettingRepositoryImpl::EntryAt(std::size_t rank,
                                                                std::string_view key) const {
  const ZEPSettingLayerContent* layer = nullptr;
  if (rank == _ownRank) {
    layer = &_working;
  } else if (rank < _referenceLevels.size()) {
    layer = &_referenceLevels[rank];
  } else {
    return nullptr;
  }
  auto it = layer->find(key);
  return it != layer->end() ? &it->second : nullptr;
}

ZEPLayeredSettingRepositoryImpl::Resolution ZEPLayeredSettingRepositoryImpl::Resolve(
    std::string_view key) const {
  return ResolveWithOwn(key, EntryAt(_ownRank, key));
}

ZEPLayeredSettingRepositoryImpl::Resolution ZEPLayeredSettingRepositoryImpl::ResolveWithOwn(
    std::string_view key, const ZEPSettingEntry* own) const {
  Resolution resolution;
  const std::size_t layers = LayerCount();
  if (layers == 1) {
    // The own layer alone (no administration level above it): one lookup.
    if (own != nullptr) {
      if (own->locked) resolution.lockRank = _ownRank;
      if (own->value) {
        resolution.value = &*own->value;
        resolution.valueRank = _ownRank;
      }
    }
    return resolution;
  }
  // One lookup per layer: a repository has few levels.
  constexpr std::size_t kInline = 8;
  const ZEPSettingEntry* inlineEntries[kInline] = {};
  std::vector<const ZEPSettingEntry*> moreEntries;
  const ZEPSettingEntry** entries = inlineEntries;
  if (layers > kInline) {
    moreEntries.resize(layers);
    entries = moreEntries.data();
  }
  for (std::size_t rank = 0; rank < layers; ++rank) {
    entries[rank] = rank == _ownRank ? own : EntryAt(rank, key);
    if (!resolution.lockRank && entries[rank] != nullptr && entries[rank]->locked) {
      resolution.lockRank = rank;
    }
  }
  auto take = [&](std::size_t rank) {
    const ZEPSettingEntry* entry = entries[rank];
    if (entry == nullptr || !entry->value) {
      return false;
    }
    resolution.value = &*entry->value;
    resolution.valueRank = rank;
    return true;
  };
  // A lock above the own layer shuts the own value out: the locking level's
  // value holds. Otherwise the own value comes first.
  const bool lockedAboveOwn = resolution.lockRank && *resolution.lockRank < _ownRank;
  if (lockedAboveOwn ? take(*resolution.lockRank) : take(_ownRank)) {
    return resolution;
  }
  for (std::size_t rank = 0; rank < layers; ++rank) {
    if (rank != _ownRank && take(rank)) {
      break;
    }
  }
  return resolution;
}

ZEPLayeredSettingRepositoryImpl::Resolution ZEPLayeredSettingRepositoryImpl::ResolveForRead(
    const char* key) {
  for (const ResolvedRead& slot : _resolvedReads) {
    if (slot.key == key && slot.generation == _layersGeneration && SameKeyText(slot.text, key))
      return slot.resolution;
  }
  const Resolution resolution = Resolve(key);
  const std::size_t length = std::strlen(key);
  if (length <= ResolvedRead::kMaxKeyBytes) {
    ResolvedRead& slot = _resolvedReads[_nextResolvedRead];
    _nextResolvedRead = (_nextResolvedRead + 1) % _resolvedReads.size();
    slot.key = key;
    std::memcpy(slot.text, key, length + 1);
    slot.generation = _layersGeneration;
    slot.resolution = resolution;
  }
  return resolution;
}

long ZEPLayeredSettingRepositoryImpl::LockRefusal(const char* key) const {
  if (!ZEPIsStorableSettingKey(key)) {
    return E_INVALIDARG;
  }
  if (IsBlockedByUnavailableLevel()) {
    return ZEP_E_LEVEL_UNAVAILABLE;
  }
  return IsLockedAboveOwn(key) ? E_ACCESSDENIED : S_OK;
}

bool ZEPLayeredSettingRepositoryImpl::IsLockedAboveOwn(std::string_view key) const {
  for (std::size_t rank = 0; rank < _ownRank; ++rank) {
    const ZEPSettingEntry* entry = EntryAt(rank, key);
    if (entry != nullptr && entry->locked) {
      return true;
    }
  }
  return false;
}

int ZEPLayeredSettingRepositoryImpl::LevelOfRank(std::size_t rank) const {
  return rank < _referenceLevels.size() ? static_cast<int>(rank) : ZEPSettingLevelUser;
}

long ZEPLayeredSettingRepositoryImpl::ReadIntegers(const ZEPSysSettingController*, const char* key,
                                                   int* values, long count) {
  if (key == nullptr || values == nullptr || count <= 0) {
    return 0;
  }
  std::lock_guard<std::mutex> guard(_mutex);
  const ZEPSettingValue* stored = ResolveForRead(key).value;
  if (stored == nullptr || stored->kind != ZEPSettingValue::Kind::Integers) {
    return 0;
  }
  const long filled = std::min<long>(count, static_cast<long>(stored->integers.size()));
  std::copy_n(stored->integers.begin(), filled, values);
  return filled;
}

long ZEPLayeredSettingRepositoryImpl::ReadStrings(const ZEPSysSettingController*, const char* key,
                                                  ZEPUnicodeString** values, long count) {
  if (key == nullptr || values == nullptr || count <= 0) {
    return 0;
  }
  std::lock_guard<std::mutex> guard(_mutex);
  const ZEPSettingValue* stored = ResolveForRead(key).value;
  if (stored == nullptr || stored->kind != ZEPSettingValue::Kind::Strings) {
    return 0;
  }
  const long available = std::min<long>(count, static_cast<long>(stored->strings.size()));
  long filled = 0;
  // What the repository holds is valid UTF-8 (checked where it entered):
  // copied as it is.
  for (long i = 0; i < available; ++i) {
    if (values[i] != nullptr) {  // a null entry is left alone and not counted
      ZEPUnicodeStringAccess::AssignValid(*values[i], stored->strings[static_cast<std::size_t>(i)]);
      ++filled;
    }
  }
  return filled;
}

long ZEPLayeredSettingRepositoryImpl::ReadString(const ZEPSysSettingController*, const char* key,
                                                 ZEPUnicodeString* value) {
  if (key == nullptr || value == nullptr) {
    return 0;
  }
  std::lock_guard<std::mutex> guard(_mutex);
  const ZEPSettingValue* stored = ResolveForRead(key).value;
  if (stored == nullptr || stored->kind != ZEPSettingValue::Kind::Strings ||
      stored->strings.empty()) {
    return 0;
  }
  ZEPUnicodeStringAccess::AssignValid(*value, stored->strings.front());
  return 1;
}

std::vector<std::string> ZEPLayeredSettingRepositoryImpl::SettingKeysOf(
    const ZEPSysSettingController* caller, std::string_view key) const {
  std::vector<std::string> setting;
  if (caller == nullptr) {
    return setting;
  }
  for (const ZEPSysParamMap* map = caller->GetParamMapList(); map != nullptr;
       map = map->GetNext()) {
    char** keys = map->GetKeys();
    bool holds = false;
    for (char** each = keys; each != nullptr && *each != nullptr && !holds; ++each) {
      holds = key == *each;
    }
    if (holds) {
      for (char** each = keys; *each != nullptr; ++each) setting.emplace_back(*each);
      break;
    }
  }
  return setting;
}

long ZEPLayeredSettingRepositoryImpl::StoreValue(const ZEPSysSettingController* caller,
                                                 const char* key, ZEPSettingValue value) {
  const ChangeGuard guard(*this);
  if (IsLockedAboveOwn(key) || IsBlockedByUnavailableLevel()) {
    return 0;
  }
  // What allocates comes first, so that memory running out leaves the key
  // as it was: the notes (a note of a key left as it was changes nothing),
  // the setting's keys and the slots they and the value go in.
  NoteChange(key);
  std::vector<std::string> setting = SettingKeysOf(caller, key);
  auto remembered = setting.empty() ? _settingKeysOf.end() : _settingKeysOf.try_emplace(key).first;
  auto entry = _working.try_emplace(key).first;
  // Nothing below allocates.
  entry->second.value = std::move(value);
  if (remembered != _settingKeysOf.end()) {
    remembered->second = std::move(setting);
  }
  ++_changeCount;
  return 1;
}

long ZEPLayeredSettingRepositoryImpl::WriteIntegers(const ZEPSysSettingController* caller,
                                                    const char* key, const int* values,
                                                    long count) {
  if (!ZEPIsStorableSettingKey(key) || count < 0 || count > ZEPSettingMaxValuesPerKey ||
      (count > 0 && values == nullptr)) {
    return 0;
  }
  return StoreValue(caller, key,
                    ZEPSettingValue::OfIntegers(std::vector<int>(values, values + count)));
}

long ZEPLayeredSettingRepositoryImpl::WriteStrings(const ZEPSysSettingController* caller,
                                                   const char* key, ZEPUnicodeString* const* values,
                                                   long count) {
  if (!ZEPIsStorableSettingKey(key) || count < 0 || count > ZEPSettingMaxValuesPerKey ||
      (count > 0 && values == nullptr)) {
    return 0;
  }
  std::vector<std::string> strings;
  strings.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    if (values[i] == nullptr) {
      return 0;  // never keep a value with holes in it
    }
    strings.push_back(ZEPUnicodeStringAccess::Text(*values[i]));
    if (!ZEPIsStorableSettingText(strings.back().size())) {
      return 0;
    }
  }
  return StoreValue(caller, key, ZEPSettingValue::OfStrings(std::move(strings)));
}

long ZEPLayeredSettingRepositoryImpl::WriteString(const ZEPSysSettingController* caller,
                                                  const char* key, const ZEPUnicodeString* value) {
  if (!ZEPIsStorableSettingKey(key) || value == nullptr) {
    return 0;
  }
  std::string text = ZEPUnicodeStringAccess::Text(*value);
  if (!ZEPIsStorableSettingText(text.size())) {
    return 0;
  }
  return StoreValue(caller, key, ZEPSettingValue::OfStrings({std::move(text)}));
}

long ZEPLayeredSettingRepositoryImpl::Lock(const ZEPSysSettingController*, const char* key) {
  const ChangeGuard guard(*this);
  if (const long refused = LockRefusal(key)) {
    return refused;
  }
  NoteChange(key);
  ZEPSettingEntry& entry = _working.try_emplace(key).first->second;
  entry.locked = true;
  entry.lockReason = _lockReason;
  ++_changeCount;
  return S_OK;
}

long ZEPLayeredSettingRepositoryImpl::Unlock(const ZEPSysSettingController*, const char* key) {
  const ChangeGuard guard(*this);
  if (const long refused = LockRefusal(key)) {
    return refused;
  }
  auto it = _working.find(std::string_view(key));
  if (it != _working.end()) {
    NoteChange(key);
    it->second.locked = false;
    it->second.lockReason.clear();
    if (it->second.IsEmpty()) {
      _working.erase(it);
    }
    ++_changeCount;
  }
  return S_OK;
}

long ZEPLayeredSettingRepositoryImpl::GetInfo(const ZEPSysSettingController*, const char* key,
                                              ZEPSettingInfo* info, int) {
  if (key == nullptr) {
    return E_INVALIDARG;
  }
  std::lock_guard<std::mutex> guard(_mutex);
  const Resolution resolution = Resolve(key);
  ZEPSettingOrigin origin = ZEPSettingOriginDefault;
  if (resolution.valueRank) {
    origin = LevelOfRank(*resolution.valueRank) == ZEPSettingLevelUser ? ZEPSettingOriginUser
                                                                       : ZEPSettingOriginAdmin;
  }
  if (info != nullptr) {
    const ZEPSettingEntry* own = EntryAt(_ownRank, key);
    info->Origin = origin;
    info->OriginLevel =
        resolution.valueRank ? LevelOfRank(*resolution.valueRank) : ZEPSettingLevelNone;
    info->Locked = resolution.lockRank ? 1 : 0;
    info->LockLevel = resolution.lockRank ? LevelOfRank(*resolution.lockRank) : ZEPSettingLevelNone;
    // The locking layer's reason, never longer than the record holds (what
    // a layer keeps is checked where it enters).
    const ZEPSettingEntry* locking =
        resolution.lockRank ? EntryAt(*resolution.lockRank, key) : nullptr;
    const std::string* reason = locking != nullptr ? &locking->lockReason : nullptr;
    const std::size_t length =
        reason != nullptr
            ? std::min(reason->size(), static_cast<std::size_t>(ZEPSettingMaxLockReasonBytes))
            : 0;
    if (length > 0) std::memcpy(info->LockReason, reason->data(), length);
    info->LockReason[length] = '\0';
    // In administration mode the own layer is level 0: nothing there is the
    // user's.
    info->UserModified = !_administrationMode && own != nullptr && own->value ? 1 : 0;
    info->LevelLeftOut = ZEPSettingLevelNone;
    for (std::size_t rank = 0; rank < _levelStatus.size(); ++rank) {
      if (rank != _ownRank && _levelStatus[rank].source == ZEPSettingLevelSource::Unavailable) {
        info->LevelLeftOut = static_cast<int>(rank);
        break;
      }
    }
  }
  switch (origin) {
    case ZEPSettingOriginUser:
      return S_OK;
    case ZEPSettingOriginAdmin:
      return ZEP_S_ADMIN_VALUE;
    case ZEPSettingOriginDefault:
      break;
  }
  return ZEP_S_DEFAULT_VALUE;
}

void ZEPLayeredSettingRepositoryImpl::NoteChange(std::string_view key) {
  const bool atCommit = _undo.find(key) == _undo.end();
  const bool inFile = _fileBase.find(key) == _fileBase.end();
  if (!atCommit && !inFile) return;
  auto current = _working.find(key);
  const std::optional<ZEPSettingEntry> was =
      current != _working.end() ? std::optional<ZEPSettingEntry>(current->second) : std::nullopt;
  if (atCommit) _undo.emplace(std::string(key), was);
  if (inFile) _fileBase.emplace(std::string(key), was);
}

HRESULT ZEPLayeredSettingRepositoryImpl::Commit(const ZEPSysSettingController* caller, int save) {
  ZEPDeferredCancellation deferred;
  HRESULT hr = S_OK;
  {
    const ChangeGuard guard(*this);
    TellCommit();
    // The working set is the rollback point now: nothing differs from it.
    _undo.clear();
    hr = save != 0 ? SaveOwnFile(caller) : S_OK;
  }
  deferred.ActOnRequest();
  return hr;
}

HRESULT ZEPLayeredSettingRepositoryImpl::Rollback(const ZEPSysSettingController*) {
  const ChangeGuard guard(*this);
  // All or nothing: what allocates comes first. What the file holds for a
  // key is what it held before the change undone, when the change was saved
  // meanwhile (a note of a key left as it is changes nothing); a key to
  // bring back gets its slot.
  std::vector<ZEPSettingLayerContent::iterator> made;
  try {
    made.reserve(_undo.size());
    for (const auto& [key, entry] : _undo) {
      auto current = _working.find(key);
      _fileBase.try_emplace(key, current != _working.end()
                                     ? std::optional<ZEPSettingEntry>(current->second)
                                     : std::nullopt);
      if (entry && current == _working.end()) {
        made.push_back(_working.try_emplace(key).first);
      }
    }
  } catch (const std::bad_alloc&) {
    for (auto slot : made) _working.erase(slot);
    return E_OUTOFMEMORY;
  }
  // Nothing below allocates.
  for (auto& [key, entry] : _undo) {
    auto current = _working.find(key);
    if (entry) {
      current->second = std::move(*entry);
    } else if (current != _working.end()) {
      _working.erase(current);
    }
  }
  if (!_undo.empty()) ++_changeCount;
  _undo.clear();
  return S_OK;
}

void ZEPLayeredSettingRepositoryImpl::DropOwnValues(const std::vector<std::string>& keys) {
  // All or nothing: the notes, which allocate, come first.
  for (const std::string& key : keys) {
    auto it = _working.find(key);
    if (it != _working.end() && it->second.value) NoteChange(key);
  }
  bool dropped = false;
  for (const std::string& key : keys) {
    auto it = _working.find(key);
    if (it == _working.end() || !it->second.value) continue;
    it->second.value.reset();
    if (it->second.IsEmpty()) _working.erase(it);
    dropped = true;
  }
  if (dropped) ++_changeCount;
}

HRESULT ZEPLayeredSettingRepositoryImpl::ResetToAdminValues(const ZEPSysSettingController* caller,
                                                            char** names, int count) {
  if (count < 0) {
    return E_INVALIDARG;
  }
  const ChangeGuard guard(*this);
  // The keys first, then the drops, all or nothing: memory running out
  // drops none.
  try {
    std::vector<std::string> keys;
    if (count == 0 || names == nullptr) {
      for (const auto& item : _working) keys.push_back(item.first);
    } else {
      const ZEPSysParamMap* maps = caller != nullptr ? caller->GetParamMapList() : nullptr;
      for (int i = 0; i < count; ++i) {
        if (names[i] == nullptr) {
          continue;
        }
        // A setting name stands for all its keys.
        if (const ZEPSysParamMap* map = ZEPSysParamMap::Find(maps, names[i])) {
          for (char** key = map->GetKeys(); key != nullptr && *key != nullptr; ++key) {
            keys.emplace_back(*key);
          }
        }
        keys.emplace_back(names[i]);
      }
    }
    DropOwnValues(keys);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT ZEPLayeredSettingRepositoryImpl::SaveRepository(const ZEPSysSettingController* caller,
                                                        const char* repositoryName) {
  ZEPDeferredCancellation deferred;
  HRESULT hr = S_OK;
  {
    const ChangeGuard guard(*this);
    if (repositoryName == nullptr || repositoryName[0] == '\0' || _name == repositoryName) {
      hr = SaveOwnFile(caller);
    } else if (!ZEPIsPlainRepositoryName(repositoryName)) {
      hr = ZEP_E_BAD_REPOSITORY_NAME;
    } else {
      hr = SaveAs(repositoryName);
    }
  }
  deferred.ActOnRequest();
  return hr;
}

std::vector<ZEPSettingChange> ZEPLayeredSettingRepositoryImpl::ChangesToSave(
    const ZEPSysSettingController* caller) const {
  // Only the keys changed since the file was read or saved can differ.
  std::vector<ZEPSettingChange> changes = ZEPChangesSinceFile(_working, _fileBase);
  if (changes.empty()) {
    return changes;
  }
  // The values of one setting's keys (a list's count and its entries) go to
  // the file together: when one of them changed, all of them are written
  // from the working set, so the last save wins the whole setting and the
  // file never mixes two processes' versions of it. A setting is known from
  // the controller that wrote the key, or from the saving one. Locks are
  // never widened: a change of locks carries lock flags alone, and a change
  // of values no lock flag, so a lock and a value changed at the same time
  // by two processes both land.
  std::map<std::string, std::size_t> indexOf;
  std::set<std::string> valueChanged;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    indexOf.emplace(changes[i].key, i);
    if (changes[i].setsValue) valueChanged.insert(changes[i].key);
  }
  auto addValue = [&](const std::string& key) {
    auto it = _working.find(key);
    std::optional<ZEPSettingValue> value = it != _working.end() ? it->second.value : std::nullopt;
    auto known = indexOf.find(key);
    if (known == indexOf.end()) {
      indexOf.emplace(key, changes.size());
      changes.push_back(ZEPSettingChange::OfValue(key, std::move(value)));
    } else if (!changes[known->second].setsValue) {
      changes[known->second].setsValue = true;
      changes[known->second].value = std::move(value);
    }
  };
  for (const std::string& key : valueChanged) {
    auto setting = _settingKeysOf.find(key);
    if (setting != _settingKeysOf.end()) {
      for (const std::string& each : setting->second) addValue(each);
    }
  }
  if (caller == nullptr) {
    return changes;
  }
  for (const ZEPSysParamMap* map = caller->GetParamMapList(); map != nullptr;
       map = map->GetNext()) {
    char** keys = map->GetKeys();
    bool touched = false;
    for (char** key = keys; key != nullptr && *key != nullptr && !touched; ++key) {
      touched = valueChanged.count(*key) != 0;
    }
    if (!touched) {
      continue;
    }
    for (char** key = keys; *key != nullptr; ++key) addValue(*key);
  }
  return changes;
}

HRESULT ZEPLayeredSettingRepositoryImpl::SaveOwnFile(const ZEPSysSettingController* caller) {
  if (!_plainName) {
    return SaveFailed(ZEP_E_BAD_REPOSITORY_NAME, _name);
  }
  // A file that could not be read is never written over; nor is anything
  // saved when the environment names no sound layer to save to.
  if (ZEP_FAILED(_ownLoadResult)) {
    return SaveFailed(_ownLoadResult, _loadFailureFile);
  }
  if (!_ownDirectory) {
    return SaveFailed(ZEP_E_NO_SETTINGS_DIRECTORY, std::string());
  }
  const std::vector<ZEPSettingChange> changes = ChangesToSave(caller);
  if (changes.empty()) {
    return S_OK;
  }
  if (const ZEPSettingLayerStatus* blocking = BlockingLevel()) {
    return SaveFailed(ZEP_E_LEVEL_UNAVAILABLE, blocking->problemFile);
  }
  ZEPSettingLayerContent after;
  ZEPSettingFileRecord record;
  std::string holder;
  bool reread = true;
  const HRESULT hr = _administrationMode ? _storage->Publish(*_ownDirectory, _name, changes, false,
                                                             &after, &record, &holder)
                                         : _storage->Write(*_ownDirectory, _name, changes, false,
                                                           &after, &record, &_ownStamp, &reread);
  if (ZEP_FAILED(hr)) {
    // The working set and the rollback point keep everything.
    SaveFailed(hr, _storage->FailedFile(*_ownDirectory, _name, hr), holder);
    _lastSaveProblem.lockLeft = LockLeftBy(hr, *_ownDirectory, _name, holder);
    return hr;
  }
  if (reread) {
    // The whole file came back, other processes' saves included.
    ZEPNormalizeSettingLayer(after);
    ZEPTakeUpFile(_working, _undo, _fileBase, after);
    ++_changeCount;
  } else {
    // Nobody else wrote: the file holds the working set now.
    ZEPTakeUpOwnSave(_working, _undo, _fileBase);
  }
  _fileBase.clear();
  _ownStatus.record = ZEPLayerRecordFacts(std::move(record));
  _ownStatus.source = ZEPSettingLevelSource::File;
  if (_administrationMode && _ownRank < _levelStatus.size()) _levelStatus[_ownRank] = _ownStatus;
  _lastSaveProblem = ZEPSettingSaveProblem();
  if (_administrationMode && !holder.empty()) {
    _lastSaveProblem.file = *_ownDirectory;
    _lastSaveProblem.warning = holder;
  }
  return S_OK;
}

HRESULT ZEPLayeredSettingRepositoryImpl::SaveAs(const std::string& repositoryName) {
  // Another file of the own directory: the own file's trouble is not its
  // own, but the environment's faults are.
  if (_ownLoadResult == ZEP_E_BAD_ADMINISTRATION_MODE ||
      _ownLoadResult == ZEP_E_NO_ADMINISTRATION_DIRECTORY) {
    return SaveFailed(_ownLoadResult, std::string());
  }
  if (!_ownDirectory) {
    return SaveFailed(ZEP_E_NO_SETTINGS_DIRECTORY, std::string());
  }
  std::vector<ZEPSettingChange> entries;
  entries.reserve(_working.size());
  for (const auto& [key, entry] : _working) {
    entries.push_back({key, entry});
  }
  std::string holder;
  const HRESULT hr = _administrationMode
                         ? _storage->Publish(*_ownDirectory, repositoryName, entries, true, nullptr,
                                             nullptr, &holder)
                         : _storage->Write(*_ownDirectory, repositoryName, entries, true, nullptr);
  if (ZEP_FAILED(hr)) {
    SaveFailed(hr, _storage->FailedFile(*_ownDirectory, repositoryName, hr), holder);
    _lastSaveProblem.lockLeft = LockLeftBy(hr, *_ownDirectory, repositoryName, holder);
    return hr;
  }
  return S_OK;
}
