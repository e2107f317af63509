/*
 * Acts as a complete settings storage in memory: files with their save records, the directories
 * known to exist, and copies of levels, all guarded by one mutex. Write and Publish both go
 * through Change, which edits the file and records the save; History goes through
 * HistoryAndContent. Those two inner methods take the mutex themselves, so a caller must not
 * already hold it. ReadLevel renews a copy when it finds the file and falls back on that copy when
 * the file is gone, while the set of directories decides whether a missing file counts as absent
 * or unreadable.
 */
#include "ZEPTestingMemorySettingStorage.h"

#include "ZEPSettingLimits.h"
#include "storage/ZEPSaveIdentity.h"
#include "storage/ZEPSettingHistory.h"

namespace zeptesting {

namespace {

// The SQLite storage's rule for the names of repository files.
bool IsPlainName(const std::string& name) {
  // The limit counts bytes, not characters: 200 pass, 201 do not.
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  for (const char c : name) {
    // Where char is signed, a byte from 0x80 up would be negative and fall below 0x20. The cast
    // lets the bytes of non-ASCII UTF-8 names through.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '/' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// What the SQLite storage binds, it refuses beyond ZEPSettingMaxValueBytes:
// a key or a text. A removal binds its key only when the file is not
// replaced whole.
bool Storable(const ZEPSettingChange& change, bool replaceAll) {
  const bool bindsKey =
      !replaceAll || (change.setsValue && change.value) || (change.setsLock && change.locked);
  if (bindsKey && !ZEPIsStorableSettingText(change.key.size())) return false;
  if (change.setsValue && change.value) {
    // Integers have a bounded size and need no check; only texts can be too long.
    for (const std::string& text : change.value->strings) {
      if (!ZEPIsStorableSettingText(text.size())) return false;
    }
  }
  return true;
}

// The record of a save that turns `before` into `after`, after `last`, as
// the SQLite storage records it (with what each key changed).
ZEPSettingFileRecord RecordOf(const ZEPSettingFileRecord& last,
                              const ZEPSettingLayerContent& before,
                              const ZEPSettingLayerContent& after) {
  // Holds pointers into both maps, so they must stay alive and unchanged until the record is made.
  // A key in only one map gets only that side set; keys that did not change are passed on as well,
  // with both sides.
  ZEPSettingTransitions transitions;
  for (const auto& [key, entry] : before) transitions[key].before = &entry;
  for (const auto& [key, entry] : after) transitions[key].after = &entry;
  return ZEPRecordOfSave(last.version + 1, transitions);
}

}  // namespace

MemorySettingStorage::MemorySettingStorage() {}

MemorySettingStorage::~MemorySettingStorage() {}

// Builds names for reports only; files are looked up by the pair of directory and name.
std::string MemorySettingStorage::PathOf(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

HRESULT MemorySettingStorage::Read(const std::string& directory, const std::string& name,
                                   ZEPSettingLayerContent* content, ZEPSettingFileRecord* last,
                                   ZEPSettingFileStamp* stamp) {
  std::lock_guard<std::mutex> guard(_mutex);
  if (stamp != nullptr) *stamp = ZEPSettingFileStamp();
  auto it = _files.find({directory, name});
  if (it == _files.end()) {
    content->clear();  // *last is left as it was, as the SQLite storage leaves it
    return S_FALSE;
  }
  *content = it->second.content;
  // A file without a recorded save gives a default record, so the caller's earlier value does not
  // linger.
  if (last != nullptr) {
    *last = it->second.records.empty() ? ZEPSettingFileRecord() : it->second.records.back();
  }
  return S_OK;
}

// A found file gives File. Otherwise a copy gives Copy, a known directory gives Absent, and an
// unknown one gives Unavailable with an error; the first three return S_OK, so callers must look
// at `source` to tell them apart.
HRESULT MemorySettingStorage::ReadLevel(const std::string& directory, const std::string& name,
                                        const std::string& copies, ZEPSettingLayerContent* content,
                                        ZEPSettingLevelRead* read) {
  std::lock_guard<std::mutex> guard(_mutex);
  content->clear();
  *read = ZEPSettingLevelRead();
  // The level's own directory is part of the key, so levels with the same repository name can
  // share one directory of copies.
  const auto copyKey = std::make_tuple(copies, directory, name);
  auto it = _files.find({directory, name});
  if (it != _files.end()) {
    *content = it->second.content;
    read->source = ZEPSettingLevelSource::File;
    read->file = PathOf(directory, name);
    if (!it->second.records.empty()) read->record = it->second.records.back();
    // Each successful read replaces the copy, records included, and stamps it with the current
    // time. An empty `copies` means that no copy is kept.
    if (!copies.empty()) _copies[copyKey] = Copy{it->second, ZEPCurrentTimeUtc()};
    return S_OK;
  }
  // A level whose directory cannot be found is unreadable, not empty.
  const bool directoryThere = _directories.count(directory) != 0;
  // Set before the copy is tried, so a level served from its copy still tells why the file itself
  // was not used.
  read->problem = directoryThere ? S_FALSE : ZEP_E_REPOSITORY_READ;
  read->problemFile = directoryThere ? PathOf(directory, name) : directory;
  auto copy = copies.empty() ? _copies.end() : _copies.find(copyKey);
  if (copy != _copies.end()) {
    *content = copy->second.file.content;
    read->source = ZEPSettingLevelSource::Copy;
    // With copies in "/c", level "/l" and name "P" this reports "/c//l/P".
    read->file = PathOf(copies, directory + "/" + name);
    if (!copy->second.file.records.empty()) read->record = copy->second.file.records.back();
    read->copiedAt = copy->second.madeAt;
    return S_OK;
  }
  if (directoryThere) {
    read->source = ZEPSettingLevelSource::Absent;
    return S_OK;
  }
  read->source = ZEPSettingLevelSource::Unavailable;
  return ZEP_E_REPOSITORY_READ;
}

HRESULT MemorySettingStorage::Change(const std::string& directory, const std::string& name,
                                     const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                     ZEPSettingLayerContent* contentAfter,
                                     ZEPSettingFileRecord* recorded) {
  if (!IsPlainName(name)) {
    return ZEP_E_BAD_REPOSITORY_NAME;
  }
  // Checked in full before the file is touched, so one change that cannot be stored rejects the
  // whole list.
  for (const ZEPSettingChange& change : changes) {
    if (!Storable(change, replaceAll)) return ZEP_E_REPOSITORY_WRITE;
  }
  std::lock_guard<std::mutex> guard(_mutex);
  // Saving makes the directory known, and from then on ReadLevel treats a missing file in it as
  // absent.
  _directories.insert(directory);
  StoredFile& file = _files[{directory, name}];
  // The edits below work directly on the stored file, so the old content must be copied now for
  // the record.
  const ZEPSettingLayerContent before = file.content;
  if (replaceAll) file.content.clear();
  for (const ZEPSettingChange& change : changes) {
    // Looked up afresh for each change: a second change to a key builds on the first. After
    // `replaceAll` has cleared the content, the first change to a key starts from nothing.
    auto found = file.content.find(change.key);
    ZEPSettingEntry entry =
        change.AppliedTo(found != file.content.end() ? &found->second : nullptr);
    // An entry left with nothing is removed, so the content does not gather empty keys.
    if (entry.IsEmpty()) {
      file.content.erase(change.key);
    } else {
      file.content[change.key] = std::move(entry);
    }
  }
  const ZEPSettingFileRecord last =
      file.records.empty() ? ZEPSettingFileRecord() : file.records.back();
  file.records.push_back(RecordOf(last, before, file.content));
  // Drops the oldest record; each save adds just one, so one removal suffices.
  if (file.records.size() > static_cast<std::size_t>(ZEPSettingKeptRecords)) {
    file.records.erase(file.records.begin());
  }
  if (contentAfter != nullptr) *contentAfter = file.content;
  if (recorded != nullptr) *recorded = file.records.back();
  return S_OK;
}

HRESULT MemorySettingStorage::Write(const std::string& directory, const std::string& name,
                                    const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                    ZEPSettingLayerContent* contentAfter,
                                    ZEPSettingFileRecord* recorded, ZEPSettingFileStamp* stamp,
                                    bool* reread) {
  const HRESULT hr = Change(directory, name, changes, replaceAll, contentAfter, recorded);
  // On failure `*stamp` and `*reread` keep their values. On success the caller is told to reread,
  // as a default stamp identifies no state of the file.
  if (ZEP_SUCCEEDED(hr)) {
    if (stamp != nullptr) *stamp = ZEPSettingFileStamp();
    if (reread != nullptr) *reread = true;
  }
  return hr;
}

// Changes the level's file directly and leaves the last argument untouched. A copy made earlier
// keeps the old content until ReadLevel next finds the file.
HRESULT MemorySettingStorage::Publish(const std::string& directory, const std::string& name,
                                      const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                      ZEPSettingLayerContent* contentAfter,
                                      ZEPSettingFileRecord* recorded, std::string*) {
  return Change(directory, name, changes, replaceAll, contentAfter, recorded);
}

HRESULT MemorySettingStorage::History(const std::string& directory, const std::string& name,
                                      bool level, std::size_t limit,
                                      std::vector<ZEPSettingFileRecord>* records) {
  // Filled and thrown away, because HistoryAndContent needs somewhere to put the content.
  ZEPSettingLayerContent content;
  return HistoryAndContent(directory, name, level, limit, records, &content);
}

// The unnamed flag has no effect: levels and the user's own files share one map.
HRESULT MemorySettingStorage::HistoryAndContent(const std::string& directory,
                                                const std::string& name, bool, std::size_t limit,
                                                std::vector<ZEPSettingFileRecord>* records,
                                                ZEPSettingLayerContent* content) {
  std::lock_guard<std::mutex> guard(_mutex);
  records->clear();
  content->clear();
  auto it = _files.find({directory, name});
  if (it == _files.end()) {
    return S_FALSE;
  }
  // Newest first: versions 1, 2, 3 with a limit of 2 give 3, then 2.
  for (auto record = it->second.records.rbegin();
       record != it->second.records.rend() && records->size() < limit; ++record) {
    records->push_back(*record);
  }
  *content = it->second.content;
  return S_OK;
}

std::optional<ZEPSettingLayerContent> MemorySettingStorage::File(const std::string& directory,
                                                                 const std::string& name) const {
  std::lock_guard<std::mutex> guard(_mutex);
  auto it = _files.find({directory, name});
  return it != _files.end() ? std::optional<ZEPSettingLayerContent>(it->second.content)
                            : std::nullopt;
}

void MemorySettingStorage::PutFile(const std::string& directory, const std::string& name,
                                   std::optional<ZEPSettingLayerContent> content) {
  std::lock_guard<std::mutex> guard(_mutex);
  if (content) {
    ZEPNormalizeSettingLayer(*content);
    _directories.insert(directory);
    // Leaves existing records in place, so the next save continues their version numbers.
    _files[{directory, name}].content = std::move(*content);
  } else {
    // Takes the records along with the content, but the directory stays known and copies survive.
    // ReadLevel then answers with a copy or with Absent, not Unavailable.
    _files.erase({directory, name});
  }
}

// Lets a level be absent rather than unreadable before a file was ever put in its directory.
void MemorySettingStorage::MakeDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> guard(_mutex);
  _directories.insert(directory);
}

}  // namespace zeptesting
