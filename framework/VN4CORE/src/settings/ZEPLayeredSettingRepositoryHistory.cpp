// The layered repository's history and the contents of its layers: walking
// a layer's history, putting the own layer back as it was at a version, and
// what each layer, this process and the levels as published hold.
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ZEPLayeredSettingRepository.h"
#include "settings/ZEPDeferredCancellation.h"
#include "settings/ZEPLayerRecordFacts.h"
#include "settings/ZEPLayeredSettingRepositoryImpl.h"
#include "storage/ZEPSettingHistory.h"

namespace {

const ZEPSettingEntry* Find(const ZEPSettingLayerContent& layer, const std::string& key) {
  auto it = layer.find(key);
  return it != layer.end() && !it->second.IsEmpty() ? &it->second : nullptr;
}

// Every key that any of `layers` holds, in order.
std::set<std::string> KeysOf(const std::vector<const ZEPSettingLayerContent*>& layers) {
  std::set<std::string> keys;
  for (const ZEPSettingLayerContent* layer : layers) {
    for (const auto& item : *layer) keys.insert(item.first);
  }
  return keys;
}

// The entry a reader sees of `key` over `layers` (the most authoritative
// first) of which none is its own: the value of the most authoritative
// locking layer, or else of the most authoritative layer that has one, and
// the lock of the most authoritative locking layer. None when no layer
// holds anything of it.
std::optional<ZEPSettingEntry> Resolved(const std::vector<const ZEPSettingLayerContent*>& layers,
                                        const std::string& key) {
  const ZEPSettingEntry* locking = nullptr;
  const ZEPSettingEntry* valued = nullptr;
  for (const ZEPSettingLayerContent* layer : layers) {
    const ZEPSettingEntry* entry = Find(*layer, key);
    if (entry == nullptr) continue;
    if (locking == nullptr && entry->locked) locking = entry;
    if (valued == nullptr && entry->value) valued = entry;
  }
  if (locking == nullptr && valued == nullptr) return std::nullopt;
  ZEPSettingEntry seen;
  if (locking != nullptr) {
    seen.locked = true;
    seen.lockReason = locking->lockReason;
    if (locking->value) valued = locking;
  }
  if (valued != nullptr) seen.value = valued->value;
  return seen;
}

}  // namespace

HRESULT ZEPLayeredSettingRepositoryImpl::WalkHistory(int level, std::size_t limit,
                                                     const ZEPSettingHistoryVisitor& visit) {
  std::string directory;
  bool isLevel = true;
  HRESULT hr = HistoryFileOf(level, &directory, &isLevel);
  if (ZEP_FAILED(hr)) return hr;
  std::vector<ZEPSettingFileRecord> records;
  ZEPSettingLayerContent content;
  {
    ZEPDeferredCancellation deferred;
    hr = _storage->HistoryAndContent(directory, _name, isLevel, limit, &records, &content);
    deferred.ActOnRequest();
  }
  if (hr != S_OK) return hr;
  ZEPNormalizeSettingLayer(content);
  ZEPWalkSettingHistory(std::move(content), records, visit);
  return S_OK;
}

HRESULT ZEPLayeredSettingRepositoryImpl::RestoreVersion(std::int64_t version, std::int64_t* oldest,
                                                        std::string* refusedKey) {
  if (oldest != nullptr) *oldest = 0;
  if (refusedKey != nullptr) refusedKey->clear();
  if (version < 1) return E_INVALIDARG;
  int ownLevel = ZEPSettingLevelUser;
  {
    const ChangeGuard guard(*this);
    if (_administrationMode) ownLevel = static_cast<int>(_ownRank);
  }
  // The own layer's file as it was after that save, told by walking its
  // history back from what it holds now.
  std::optional<ZEPSettingLayerContent> target;
  std::int64_t earliest = 0;
  HRESULT hr =
      WalkHistory(ownLevel, static_cast<std::size_t>(ZEPSettingKeptRecords),
                  [&](const ZEPSettingFileRecord& record, const std::vector<ZEPSettingKeyHistory>*,
                      const ZEPSettingLayerContent* after) {
                    if (after == nullptr) return false;
                    earliest = record.version;
                    if (record.version != version) return true;
                    target = *after;
                    return false;
                  });
  if (ZEP_FAILED(hr)) return hr;
  if (!target) {
    if (oldest != nullptr) *oldest = earliest;
    return ZEP_E_HISTORY_NOT_KEPT;
  }
  const ChangeGuard guard(*this);
  if (ZEP_FAILED(_ownLoadResult)) return _ownLoadResult;
  if (IsBlockedByUnavailableLevel()) return ZEP_E_LEVEL_UNAVAILABLE;
  std::vector<std::string> keys;
  try {
    for (const std::string& key : KeysOf({&_working, &*target})) {
      const ZEPSettingEntry* now = Find(_working, key);
      const ZEPSettingEntry* then = Find(*target, key);
      if (now == nullptr && then == nullptr) continue;
      if (now != nullptr && then != nullptr && *now == *then) continue;
      // What a more authoritative level locks, the own layer may not change.
      if (IsLockedAboveOwn(key)) {
        if (refusedKey != nullptr) *refusedKey = key;
        return E_ACCESSDENIED;
      }
      keys.push_back(key);
    }
    // All or nothing: the notes and the new working set, which allocate,
    // come first (a note of a key left as it is changes nothing).
    ZEPSettingLayerContent next = _working;
    for (const std::string& key : keys) {
      NoteChange(key);
      const ZEPSettingEntry* then = Find(*target, key);
      if (then != nullptr) {
        next[key] = *then;
      } else {
        next.erase(key);
      }
    }
    _working = std::move(next);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!keys.empty()) ++_changeCount;
  return S_OK;
}

std::vector<ZEPSettingLayerContent> ZEPLayeredSettingRepositoryImpl::GetLayerContents() const {
  const ChangeGuard guard(*this);
  std::vector<ZEPSettingLayerContent> contents;
  contents.reserve(_referenceLevels.size() + 1);
  for (std::size_t rank = 0; rank < _referenceLevels.size(); ++rank) {
    contents.push_back(rank == _ownRank ? _working : _referenceLevels[rank]);
  }
  if (!_administrationMode) contents.push_back(_working);
  return contents;
}

ZEPSettingLayerContent ZEPLayeredSettingRepositoryImpl::GetEffectiveContent() const {
  const ChangeGuard guard(*this);
  std::vector<const ZEPSettingLayerContent*> layers;
  for (std::size_t rank = 0; rank < LayerCount(); ++rank) {
    layers.push_back(rank == _ownRank ? &_working : &_referenceLevels[rank]);
  }
  ZEPSettingLayerContent seen;
  for (const std::string& key : KeysOf(layers)) {
    const Resolution resolution = Resolve(key);
    ZEPSettingEntry entry;
    if (resolution.value != nullptr) entry.value = *resolution.value;
    // A lock the user's own layer holds refuses nothing: only a level's
    // counts.
    if (resolution.lockRank && (_administrationMode || *resolution.lockRank < _ownRank)) {
      entry.locked = true;
      entry.lockReason = EntryAt(*resolution.lockRank, key)->lockReason;
    }
    if (!entry.IsEmpty()) seen.emplace(key, std::move(entry));
  }
  return seen;
}

HRESULT ZEPLayeredSettingRepositoryImpl::GetPublishedContent(
    ZEPSettingLayerContent* content, std::vector<ZEPSettingLayerStatus>* levels) const {
  content->clear();
  levels->clear();
  std::vector<std::string> directories;
  {
    const ChangeGuard guard(*this);
    if (!_plainName) return ZEP_E_BAD_REPOSITORY_NAME;
    directories = _referenceDirectories;
  }
  // Each level's file as it is now, as every reader reads it, but with no
  // copy standing in for it.
  std::vector<ZEPSettingLayerContent> published(directories.size());
  HRESULT result = S_OK;
  for (std::size_t rank = 0; rank < directories.size(); ++rank) {
    ZEPSettingLevelRead read;
    ZEPDeferredCancellation deferred;
    const HRESULT hr = _storage->ReadLevel(directories[rank], _name, "", &published[rank], &read);
    deferred.ActOnRequest();
    ZEPSettingLayerStatus status;
    status.level = static_cast<int>(rank);
    status.directory = directories[rank];
    status.source = read.source;
    status.file = read.file.empty() ? read.problemFile : read.file;
    status.record = ZEPLayerRecordFacts(std::move(read.record));
    status.problem = ZEP_FAILED(hr) ? hr : S_OK;
    status.problemFile = ZEP_FAILED(hr) ? read.problemFile : std::string();
    status.provenWhole = read.provenWhole;
    levels->push_back(std::move(status));
    if (ZEP_FAILED(hr)) {
      published[rank].clear();
      if (result == S_OK) result = hr;
    }
  }
  std::vector<const ZEPSettingLayerContent*> layers;
  for (const ZEPSettingLayerContent& level : published) layers.push_back(&level);
  for (const std::string& key : KeysOf(layers)) {
    std::optional<ZEPSettingEntry> entry = Resolved(layers, key);
    if (entry) content->emplace(key, std::move(*entry));
  }
  return result;
}
