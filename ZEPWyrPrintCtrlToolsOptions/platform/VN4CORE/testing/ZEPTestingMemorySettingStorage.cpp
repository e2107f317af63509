/*
 * Stands in for repository files with a map from directory and name to a whole layer. A write
 * checks the name and the sizes, merges its changes into a copy of the stored layer and only then
 * puts that copy in place, so a refused write changes nothing. The mutex guards each access to the
 * map, and content is handed out as copies, so callers share no state with it.
 */
#include "ZEPTestingMemorySettingStorage.h"

#include "ZEPSettingRepository.h"

namespace zeptesting {

namespace {

// What the SQLite storage binds, it refuses beyond ZEPSettingMaxValueBytes:
// a key or a text. A removal binds its key only when the file is not
// replaced whole.
bool Storable(const ZEPSettingChange& change, bool replaceAll) {
  // When the file is replaced whole, a change that only removes a value binds nothing, so even an
  // overlong key passes.
  const bool bindsKey =
      !replaceAll || (change.setsValue && change.value) || (change.setsLock && change.locked);
  if (bindsKey && !ZEPIsStorableSettingText(change.key.size())) return false;
  if (change.setsValue && change.value) {
    for (const std::string& text : change.value->strings) {
      if (!ZEPIsStorableSettingText(text.size())) return false;
    }
  }
  return true;
}

}  // namespace

MemorySettingStorage::MemorySettingStorage() {}

MemorySettingStorage::~MemorySettingStorage() {}

HRESULT MemorySettingStorage::Read(const std::string& directory, const std::string& name,
                                   ZEPSettingLayerContent* content) {
  std::lock_guard<std::mutex> guard(_mutex);
  auto it = _files.find({directory, name});
  if (it == _files.end()) {
    // Cleared so that what the caller's object held before cannot pass for the content of a
    // missing file.
    content->clear();
    return S_FALSE;
  }
  *content = it->second;
  return S_OK;
}

HRESULT MemorySettingStorage::Write(const std::string& directory, const std::string& name,
                                    const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                    ZEPSettingLayerContent* contentAfter) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return ZEP_E_BAD_REPOSITORY_NAME;
  }
  // All changes are checked before the first is applied: one that cannot be stored refuses the
  // whole write.
  for (const ZEPSettingChange& change : changes) {
    if (!Storable(change, replaceAll)) return ZEP_E_REPOSITORY_WRITE;
  }
  std::lock_guard<std::mutex> guard(_mutex);
  ZEPSettingLayerContent content;
  auto it = _files.find({directory, name});
  // With `replaceAll`, or without a file, the merge starts from an empty layer.
  if (it != _files.end() && !replaceAll) content = it->second;
  for (const ZEPSettingChange& change : changes) {
    auto found = content.find(change.key);
    // The entry found includes earlier changes from the same list, so one change setting a key's
    // value and a later one setting its lock add up.
    ZEPSettingEntry entry = change.AppliedTo(found != content.end() ? &found->second : nullptr);
    if (entry.IsEmpty()) {
      content.erase(change.key);
    } else {
      content[change.key] = std::move(entry);
    }
  }
  // Copied before the next line moves the content away.
  if (contentAfter != nullptr) *contentAfter = content;
  _files[{directory, name}] = std::move(content);
  return S_OK;
}

// No value means there is no such file, which differs from a file with an empty layer.
std::optional<ZEPSettingLayerContent> MemorySettingStorage::File(const std::string& directory,
                                                                 const std::string& name) const {
  std::lock_guard<std::mutex> guard(_mutex);
  auto it = _files.find({directory, name});
  return it != _files.end() ? std::optional<ZEPSettingLayerContent>(it->second) : std::nullopt;
}

void MemorySettingStorage::PutFile(const std::string& directory, const std::string& name,
                                   std::optional<ZEPSettingLayerContent> content) {
  std::lock_guard<std::mutex> guard(_mutex);
  // Content put here is normalised but skips the name and size checks of Write; passing no content
  // removes the file.
  if (content) {
    ZEPNormalizeSettingLayer(*content);
    _files[{directory, name}] = std::move(*content);
  } else {
    _files.erase({directory, name});
  }
}

}  // namespace zeptesting
