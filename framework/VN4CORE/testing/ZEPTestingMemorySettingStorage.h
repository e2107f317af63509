// Test seam: a settings storage that keeps its files in memory.
//
// For tests only. A MemorySettingStorage answers ZEPSettingStorage's
// operations as the SQLite storage does for files that are always readable
// and writable, without touching the file system:
// - a file is a layer content with its records of saves, kept under its
//   directory and repository name; a missing one reads as S_FALSE;
// - Write and Publish apply their changes part by part (ZEPSettingChange),
//   record the save (the next version, the time, this process's user and
//   host, the keys changed and what they changed; the newest
//   ZEPSettingKeptRecords kept, with all their values) and fail
//   only where the SQLite storage refuses what it cannot store (a name that
//   is not a plain repository name: ZEP_E_BAD_REPOSITORY_NAME; a key or a
//   text longer than ZEPSettingMaxValueBytes: ZEP_E_REPOSITORY_WRITE, and
//   nothing changes); no publish is ever locked out;
// - a directory exists once a file was written or put in it, or it was made
//   (MakeDirectory): ReadLevel answers a missing file in a directory that
//   exists as an absent level, in one that does not as ZEP_E_REPOSITORY_READ;
//   with a `copies` directory it keeps the last level read whole and serves
//   it when the level cannot be read, as the SQLite storage does;
// - History answers the records, newest first; HistoryAndContent the file's
//   content with them.
//
//   auto storage = std::make_shared<zeptesting::MemorySettingStorage>();
//   auto repository = ZEPMakeLayeredSettingRepository("Printers", storage);
//
// Every operation is safe to call from several threads.
#ifndef ZEPTestingMemorySettingStorage_h
#define ZEPTestingMemorySettingStorage_h

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ZEPSettingStorage.h"

namespace zeptesting {

class MemorySettingStorage : public ZEPSettingStorage {
 public:
  MemorySettingStorage();
  ~MemorySettingStorage() override;

  // Files in memory have no stamp: a save always hands the whole file back.
  HRESULT Read(const std::string& directory, const std::string& name,
               ZEPSettingLayerContent* content, ZEPSettingFileRecord* last = nullptr,
               ZEPSettingFileStamp* stamp = nullptr) override;
  HRESULT ReadLevel(const std::string& directory, const std::string& name,
                    const std::string& copies, ZEPSettingLayerContent* content,
                    ZEPSettingLevelRead* read) override;
  HRESULT Write(const std::string& directory, const std::string& name,
                const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                ZEPSettingLayerContent* contentAfter, ZEPSettingFileRecord* recorded = nullptr,
                ZEPSettingFileStamp* stamp = nullptr, bool* reread = nullptr) override;
  HRESULT Publish(const std::string& directory, const std::string& name,
                  const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                  ZEPSettingLayerContent* contentAfter, ZEPSettingFileRecord* recorded,
                  std::string* lockHolder) override;
  HRESULT History(const std::string& directory, const std::string& name, bool level,
                  std::size_t limit, std::vector<ZEPSettingFileRecord>* records) override;
  HRESULT HistoryAndContent(const std::string& directory, const std::string& name, bool level,
                            std::size_t limit, std::vector<ZEPSettingFileRecord>* records,
                            ZEPSettingLayerContent* content) override;

  // What the file holds, or nullopt when there is none.
  std::optional<ZEPSettingLayerContent> File(const std::string& directory,
                                             const std::string& name) const;
  // Makes the file hold exactly `content` (as an administrator's level
  // would), without recording a save, or removes it with its records for
  // nullopt.
  void PutFile(const std::string& directory, const std::string& name,
               std::optional<ZEPSettingLayerContent> content);
  void MakeDirectory(const std::string& directory);

  // "<directory>/<name>": the file a read or a failure is about.
  static std::string PathOf(const std::string& directory, const std::string& name);

 private:
  using Place = std::pair<std::string, std::string>;  // directory, repository name
  struct StoredFile {
    ZEPSettingLayerContent content;
    std::vector<ZEPSettingFileRecord> records;  // oldest first
  };
  struct Copy {
    StoredFile file;
    std::string madeAt;
  };

  HRESULT Change(const std::string& directory, const std::string& name,
                 const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                 ZEPSettingLayerContent* contentAfter, ZEPSettingFileRecord* recorded);

  mutable std::mutex _mutex;
  std::map<Place, StoredFile> _files;
  std::set<std::string> _directories;
  std::map<std::tuple<std::string, std::string, std::string>, Copy> _copies;  // copies, level
};

}  // namespace zeptesting

#endif
