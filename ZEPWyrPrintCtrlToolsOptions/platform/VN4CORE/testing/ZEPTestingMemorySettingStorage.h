// Test seam: a settings storage that keeps its files in memory.
//
// For tests only. A MemorySettingStorage answers ZEPSettingStorage's
// operations as the SQLite storage does for files that are always readable
// and writable: a file is a layer content kept under its directory and
// repository name, a missing one reads as S_FALSE, a write applies its
// changes part by part (ZEPSettingChange) and never fails except where the
// SQLite storage refuses what it cannot store (a key or a text longer than
// ZEPSettingMaxValueBytes: then ZEP_E_REPOSITORY_WRITE and nothing changes).
// No file system is touched.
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
#include <string>
#include <utility>
#include <vector>

#include "ZEPSettingStorage.h"

namespace zeptesting {

class MemorySettingStorage : public ZEPSettingStorage {
 public:
  MemorySettingStorage();
  ~MemorySettingStorage() override;

  HRESULT Read(const std::string& directory, const std::string& name,
               ZEPSettingLayerContent* content) override;
  HRESULT Write(const std::string& directory, const std::string& name,
                const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                ZEPSettingLayerContent* contentAfter) override;

  // What the file holds, or nullopt when there is none.
  std::optional<ZEPSettingLayerContent> File(const std::string& directory,
                                             const std::string& name) const;
  // Makes the file hold exactly `content` (as an administrator's level
  // would), or removes it for nullopt.
  void PutFile(const std::string& directory, const std::string& name,
               std::optional<ZEPSettingLayerContent> content);

 private:
  using Place = std::pair<std::string, std::string>;  // directory, repository name

  mutable std::mutex _mutex;
  std::map<Place, ZEPSettingLayerContent> _files;
};

}  // namespace zeptesting

#endif
