// The layered settings repository (behaviour told in
// ZEPLayeredSettingRepository.h): a working set in memory with its rollback
// point, the content of the own file as last read or saved, and the
// read-only reference levels.
#ifndef ZEPLayeredSettingRepositoryImpl_h
#define ZEPLayeredSettingRepositoryImpl_h

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPSettingRepository.h"
#include "ZEPSettingStorage.h"
#include "settings/ZEPSettingKeyChange.h"
#include "settings/ZEPSettingLayerMerge.h"

class ZEPLayeredSettingRepositoryImpl final : public ZEPSettingRepository {
 public:
  ZEPLayeredSettingRepositoryImpl(const char* repositoryName,
                                  std::shared_ptr<ZEPSettingStorage> storage);
  ~ZEPLayeredSettingRepositoryImpl() override;

  HRESULT GetLoadResult() const;
  std::string GetLoadFailureFile() const;
  std::vector<ZEPSettingLayerStatus> GetLayers() const;
  HRESULT GetHistory(int level, std::size_t limit, std::vector<ZEPSettingFileRecord>* records);
  ZEPSettingSaveProblem GetLastSaveProblem() const;
  HRESULT SetLockReason(const char* reason);

  // History and the layers' contents (ZEPLayeredSettingRepositoryHistory.cpp).
  HRESULT WalkHistory(int level, std::size_t limit, const ZEPSettingHistoryVisitor& visit);
  HRESULT RestoreVersion(std::int64_t version, std::int64_t* oldest, std::string* refusedKey);
  std::vector<ZEPSettingLayerContent> GetLayerContents() const;
  ZEPSettingLayerContent GetEffectiveContent() const;
  HRESULT GetPublishedContent(ZEPSettingLayerContent* content,
                              std::vector<ZEPSettingLayerStatus>* levels) const;

  long ReadIntegers(const ZEPSysSettingController* caller, const char* key, int* values,
                    long count) override;
  long ReadStrings(const ZEPSysSettingController* caller, const char* key,
                   ZEPUnicodeString** values, long count) override;
  long ReadString(const ZEPSysSettingController* caller, const char* key,
                  ZEPUnicodeString* value) override;
  long WriteIntegers(const ZEPSysSettingController* caller, const char* key, const int* values,
                     long count) override;
  long WriteStrings(const ZEPSysSettingController* caller, const char* key,
                    ZEPUnicodeString* const* values, long count) override;
  long WriteString(const ZEPSysSettingController* caller, const char* key,
                   const ZEPUnicodeString* value) override;
  long Lock(const ZEPSysSettingController* caller, const char* key) override;
  long Unlock(const ZEPSysSettingController* caller, const char* key) override;
  long GetInfo(const ZEPSysSettingController* caller, const char* key, ZEPSettingInfo* info,
               int flags) override;
  HRESULT Commit(const ZEPSysSettingController* caller, int save) override;
  HRESULT Rollback(const ZEPSysSettingController* caller) override;
  HRESULT ResetToAdminValues(const ZEPSysSettingController* caller, char** names,
                             int count) override;
  HRESULT SaveRepository(const ZEPSysSettingController* caller,
                         const char* repositoryName) override;
  HRESULT SetSavepoint(const ZEPSysSettingController* caller, char** keys, int count,
                       ZEPSettingSavepoint* savepoint) override;
  HRESULT RestoreSavepoint(const ZEPSysSettingController* caller,
                           ZEPSettingSavepoint* savepoint) override;
  unsigned long long ChangeCount(const ZEPSysSettingController* caller) const override;

  // Change notification (ZEPLayeredSettingRepositoryReload.cpp).
  // The files of the layers, by rank: each level's and the own layer's.
  std::vector<ZEPSettingLayerFile> LayerFiles() const;
  // Reads the layers of the given ranks again and takes up what changed:
  // levels replace their content; the own file is taken up as a save takes
  // it up, keeping this process's unsaved changes. Appends what changed, key
  // by key, to *changes.
  void ReloadLayers(const std::vector<std::size_t>& ranks,
                    std::vector<ZEPSettingKeyChange>* changes);
  // What the getters and GetInfo answer of `key` now.
  ZEPSettingKeyState StateOf(std::string_view key) const;
  // From now on each commit tells the change notifier what it changed.
  void TellCommitsToNotifier() { _tellsCommits.store(true, std::memory_order_release); }

 private:
  // Where a key's visible value comes from, and who locks it. Ranks order the
  // layers by authority: reference level i has rank i, the user's layer rank
  // _referenceLevels.size().
  struct Resolution {
    const ZEPSettingValue* value = nullptr;
    std::optional<std::size_t> valueRank;
    std::optional<std::size_t> lockRank;
  };

  // Held by everything that may change a layer (every lock but the reads'):
  // when released, what the reads remembered of the layers is forgotten.
  class ChangeGuard {
   public:
    explicit ChangeGuard(const ZEPLayeredSettingRepositoryImpl& repository)
        : _repository(repository) {
      _repository._mutex.lock();
    }
    ~ChangeGuard() {
      ++_repository._layersGeneration;
      _repository._mutex.unlock();
    }
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;

   private:
    const ZEPLayeredSettingRepositoryImpl& _repository;
  };

  void Load();
  void ReadLevels();
  void ReadOwnLayer();
  // Whether the own layer may change while level `rank` cannot be read and
  // has no copy (ZEPLevelUnavailable).
  bool FailsOpen(std::size_t rank) const;
  // The level above the own layer that could not be read, has no copy and
  // does not fail open: its locks cannot be checked, so the own layer may
  // not change. Null when there is none.
  const ZEPSettingLayerStatus* BlockingLevel() const;
  bool IsBlockedByUnavailableLevel() const;
  // Remembers a failed save for ZEPSettingRepositoryLastSaveProblem.
  HRESULT SaveFailed(HRESULT code, const std::string& file, const std::string& detail = "");
  // The lock file that a publish failing with `code` and `detail` left in
  // place, or empty.
  std::string LockLeftBy(HRESULT code, const std::string& directory, const std::string& name,
                         const std::string& detail) const;
  std::size_t LayerCount() const;
  const ZEPSettingEntry* EntryAt(std::size_t rank, std::string_view key) const;
  Resolution Resolve(std::string_view key) const;
  // The same for a read, under the lock the reads take: a key read again
  // while no layer changed is answered from what was resolved for it last,
  // without looking it up in the layers.
  Resolution ResolveForRead(const char* key);
  // The same, with `own` (null: none) standing for the own layer's entry.
  Resolution ResolveWithOwn(std::string_view key, const ZEPSettingEntry* own) const;
  ZEPSettingKeyState StateWithOwn(std::string_view key, const ZEPSettingEntry* own) const;
  // Reads reference level `level` (not the own layer) into *content and the
  // source, file, record and problem of *status. Touches only what does not
  // change after loading, so it runs without the lock.
  void ReadLevel(std::size_t level, ZEPSettingLayerContent* content,
                 ZEPSettingLayerStatus* status) const;
  // Tells the change notifier, when it listens, what the commit being made
  // changes: the keys changed since the last commit.
  void TellCommit();
  void ReloadLevel(std::size_t rank, std::vector<ZEPSettingKeyChange>* changes);
  void ReloadOwnLayer(std::vector<ZEPSettingKeyChange>* changes);
  // The directory and kind of the file of layer `level` (a level's number,
  // or ZEPSettingLevelUser), for its history; E_INVALIDARG when the
  // repository has no such layer.
  HRESULT HistoryFileOf(int level, std::string* directory, bool* isLevel) const;
  // Why the own layer may not lock or unlock `key` (E_INVALIDARG,
  // ZEP_E_LEVEL_UNAVAILABLE, E_ACCESSDENIED), or S_OK when it may.
  long LockRefusal(const char* key) const;
  // True when a layer more authoritative than the own one locks the key.
  bool IsLockedAboveOwn(std::string_view key) const;
  // Notes what `key` holds in the own layer before it is changed: at the
  // last commit (for Rollback) and in the own file (for the next save), the
  // first time since each.
  void NoteChange(std::string_view key);

  int LevelOfRank(std::size_t rank) const;
  // Stores a value of the own layer, all or nothing: everything that
  // allocates comes first, so memory running out leaves the key as it was.
  long StoreValue(const ZEPSysSettingController* caller, const char* key, ZEPSettingValue value);
  // The keys of the caller's setting that holds `key`; none when no
  // parameter map of the caller holds it.
  std::vector<std::string> SettingKeysOf(const ZEPSysSettingController* caller,
                                         std::string_view key) const;
  // Drops the own values of `keys`, all or nothing.
  void DropOwnValues(const std::vector<std::string>& keys);
  // What a save of the own file writes: the keys changed since the file was
  // read, widened to every key of each setting touched: the settings the
  // keys' writers had (remembered at write time) and the caller's.
  std::vector<ZEPSettingChange> ChangesToSave(const ZEPSysSettingController* caller) const;
  HRESULT SaveOwnFile(const ZEPSysSettingController* caller);
  HRESULT SaveAs(const std::string& repositoryName);

  mutable std::mutex _mutex;
  const std::string _name;
  const bool _plainName;
  const std::shared_ptr<ZEPSettingStorage> _storage;

  bool _administrationMode = false;
  std::vector<std::string> _referenceDirectories;
  // ZEPLevelUnavailable, by level (see FailsOpen); empty: every level closed.
  std::vector<bool> _levelsFailOpen;
  // The reason this process's locks are made with (SetLockReason).
  std::string _lockReason;
  std::string _copiesDirectory;  // where the user keeps the levels' last good copies
  // What each level (by rank) and the own file were read from; the own
  // layer's entry in administration mode is level 0's.
  std::vector<ZEPSettingLayerStatus> _levelStatus;
  ZEPSettingLayerStatus _ownStatus;
  ZEPSettingSaveProblem _lastSaveProblem;
  // Read-only levels; in administration mode slot 0 stays empty, the working
  // set standing for level 0.
  std::vector<ZEPSettingLayerContent> _referenceLevels;
  std::optional<std::string> _ownDirectory;
  std::size_t _ownRank = 0;

  // The own layer. The rollback point and the own file as last read or
  // saved are kept as what differs from it, key by key: a commit, a save,
  // and a load cost what changed, not what the layer holds.
  ZEPSettingLayerContent _working;
  // The rollback point: for each key changed since the last commit, its
  // entry then (none: the key was absent).
  ZEPNotedEntries _undo;
  // The own file: for each key changed since it was last read or saved, its
  // entry there. Every other key holds in the file what it holds in _working.
  ZEPNotedEntries _fileBase;
  // The state of the own file as last read or saved, so that a save knows
  // whether another writer changed it since.
  ZEPSettingFileStamp _ownStamp;

  // For each key written by a controller with a parameter map holding it,
  // all the keys of that setting (the key among them).
  std::map<std::string, std::vector<std::string>> _settingKeysOf;

  // The keys the reads resolved last (ResolveForRead): the caller's key
  // pointer and a copy of its text, valid while _layersGeneration is theirs.
  // A caller's keys are mostly a table of constants, so a hit costs a
  // pointer compare and one string compare, where a lookup costs one per
  // level of the tree in every layer.
  struct ResolvedRead {
    static constexpr std::size_t kMaxKeyBytes = 31;
    const char* key = nullptr;
    char text[kMaxKeyBytes + 1] = {};
    unsigned long long generation = 0;
    Resolution resolution;
  };
  std::array<ResolvedRead, 8> _resolvedReads;
  std::size_t _nextResolvedRead = 0;
  // Grows each time a ChangeGuard is released; starts above every slot's.
  mutable unsigned long long _layersGeneration = 1;

  // Grows with every change of what a read may answer (ChangeCount).
  unsigned long long _changeCount = 0;

  // Whether commits are told to the change notifier: for the repositories
  // its controllers work on, once it listens.
  std::atomic<bool> _tellsCommits{false};

  HRESULT _ownLoadResult = S_OK;
  HRESULT _loadResult = S_OK;
  std::string _loadFailureFile;  // what _loadResult is about
};

#endif
