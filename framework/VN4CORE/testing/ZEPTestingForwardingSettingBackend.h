// Test seam: a settings backend that hands every operation to another one.
//
// For tests only. A test that counts or fails some operations of a real
// backend derives from it and overrides those alone:
//
//   class FailingBackend : public zeptesting::ForwardingSettingBackend {
//    public:
//     HRESULT ChangeInPlace(...) override { return ZEP_E_REPOSITORY_WRITE; }
//   };
//   auto failing = std::make_shared<FailingBackend>();  // over SQLite's
//   auto repository = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage(failing));
#ifndef ZEPTestingForwardingSettingBackend_h
#define ZEPTestingForwardingSettingBackend_h

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZEPSettingBackend.h"

namespace zeptesting {

class ForwardingSettingBackend : public ZEPSettingBackend {
 public:
  // Over `inner`; null: the stand-in's own backend, SQLite's.
  explicit ForwardingSettingBackend(std::shared_ptr<ZEPSettingBackend> inner = nullptr);
  ~ForwardingSettingBackend() override;

  std::string FileName(const std::string& name) const override;
  std::vector<BesideFile> FilesBeside() const override;
  HRESULT Parse(const std::string& bytes, const std::set<std::string>* keysInUse,
                std::size_t recordLimit, ZEPSettingParsedFile* file) override;
  HRESULT Serialise(const ZEPSettingLayerContent& content,
                    const std::vector<ZEPSettingFileRecord>& records, std::string* bytes) override;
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
  HRESULT StampInPlace(const std::string& directory, const std::string& name,
                       ZEPSettingFileStamp* stamp) override;
  HRESULT SettleInPlace(const std::string& directory, const std::string& name) override;
  bool KeepsChangesBeside(const std::string& bytes) const override;

 private:
  const std::shared_ptr<ZEPSettingBackend> _inner;
};

}  // namespace zeptesting

#endif
