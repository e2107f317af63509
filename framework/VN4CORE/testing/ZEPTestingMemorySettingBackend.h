// Test seam: a settings backend that keeps the user's own files in memory.
//
// For tests only. A MemorySettingBackend is a second backend beneath the
// stand-in's storage (ZEPSettingBackend.h), and all that a backend is:
// - the user's own file, changed in place, is a layer content with its
//   records of saves, kept in memory under its directory and repository
//   name (no file is touched: any directory name will do, and a missing
//   file reads as S_FALSE); a change is applied part by part
//   (ZEPSettingChange) under the backend's lock, and fails only where the
//   SQLite backend refuses what it cannot store (a key or a text longer
//   than ZEPSettingMaxValueBytes: ZEP_E_REPOSITORY_WRITE, and nothing
//   changes);
// - bytes in and out: a level, its copy and a publish's new file are files
//   on disk in a format of its own ("zep-memory-settings 2", every field
//   length-prefixed: entries with their lock reasons, records with what
//   they changed, all of their values kept), which the storage reads,
//   proves whole, copies and publishes by its rules, as it does the SQLite
//   backend's.
//
//   auto memory = std::make_shared<zeptesting::MemorySettingBackend>();
//   auto storage = ZEPMakeSettingStorage(memory);
//   auto repository = ZEPMakeLayeredSettingRepository("Printers", storage);
//   memory->PutFile("/memory/user", "Printers", content);  // the user's file
//
// Every operation is safe to call from several threads.
#ifndef ZEPTestingMemorySettingBackend_h
#define ZEPTestingMemorySettingBackend_h

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ZEPSettingBackend.h"

namespace zeptesting {

class MemorySettingBackend : public ZEPSettingBackend {
 public:
  MemorySettingBackend();
  ~MemorySettingBackend() override;

  // "<name>.zepmemory".
  std::string FileName(const std::string& name) const override;
  HRESULT Parse(const std::string& bytes, const std::set<std::string>* keysInUse,
                std::size_t recordLimit, ZEPSettingParsedFile* file) override;
  HRESULT Serialise(const ZEPSettingLayerContent& content,
                    const std::vector<ZEPSettingFileRecord>& records, std::string* bytes) override;
  // Files in memory have no stamp: a save always hands the whole file back.
  HRESULT ReadInPlace(const std::string& directory, const std::string& name,
                      ZEPSettingLayerContent* content, ZEPSettingFileRecord* last,
                      ZEPSettingFileStamp* stamp) override;
  HRESULT ChangeInPlace(const std::string& directory, const std::string& name,
                        const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                        const ZEPSettingSavePlan& plan, ZEPSettingLayerContent* held,
                        ZEPSettingFileStamp* stamp, bool* reread) override;
  HRESULT RecordsInPlace(const std::string& directory, const std::string& name, std::size_t limit,
                         std::vector<ZEPSettingFileRecord>* records,
                         ZEPSettingLayerContent* content) override;

  // What the user's file in memory holds, or nullopt when there is none.
  std::optional<ZEPSettingLayerContent> File(const std::string& directory,
                                             const std::string& name) const;
  // Makes the user's file in memory hold exactly `content`, without
  // recording a save, or removes it with its records for nullopt.
  void PutFile(const std::string& directory, const std::string& name,
               std::optional<ZEPSettingLayerContent> content);

 private:
  using Place = std::pair<std::string, std::string>;  // directory, repository name
  struct StoredFile {
    ZEPSettingLayerContent content;
    std::vector<ZEPSettingFileRecord> records;  // oldest first
  };

  mutable std::mutex _mutex;
  std::map<Place, StoredFile> _files;
};

}  // namespace zeptesting

#endif
