/*
 * Passes each settings operation to one wrapped backend with the arguments as given, and hands
 * back its result unchanged. A derived test class replaces single operations, and the rest still
 * reach the wrapped backend. That backend is a separate object, so calls it makes to its own
 * methods do not come back through a derived class's overrides.
 */
#include "ZEPTestingForwardingSettingBackend.h"

#include <utility>

#include "ZEPSQLiteSettingBackend.h"

namespace zeptesting {

// The null test runs before the move, so a given backend is taken over and SQLite's is made only
// when there is none. The member is const: the choice holds for this object's lifetime.
ForwardingSettingBackend::ForwardingSettingBackend(std::shared_ptr<ZEPSettingBackend> inner)
    : _inner(inner ? std::move(inner) : ZEPMakeSQLiteSettingBackend()) {}

// Gives up only this object's share; a test that kept its own pointer to the backend can still use
// it.
ForwardingSettingBackend::~ForwardingSettingBackend() {}

std::string ForwardingSettingBackend::FileName(const std::string& name) const {
  return _inner->FileName(name);
}

std::vector<ZEPSettingBackend::BesideFile> ForwardingSettingBackend::FilesBeside() const {
  return _inner->FilesBeside();
}

HRESULT ForwardingSettingBackend::Parse(const std::string& bytes,
                                        const std::set<std::string>* keysInUse,
                                        std::size_t recordLimit, ZEPSettingParsedFile* file) {
  return _inner->Parse(bytes, keysInUse, recordLimit, file);
}

HRESULT ForwardingSettingBackend::Serialise(const ZEPSettingLayerContent& content,
                                            const std::vector<ZEPSettingFileRecord>& records,
                                            std::string* bytes) {
  return _inner->Serialise(content, records, bytes);
}

HRESULT ForwardingSettingBackend::ReadInPlace(const std::string& directory, const std::string& name,
                                              ZEPSettingLayerContent* content,
                                              ZEPSettingFileRecord* last,
                                              ZEPSettingFileStamp* stamp) {
  return _inner->ReadInPlace(directory, name, content, last, stamp);
}

// An override that returns without calling this one leaves `held`, `stamp` and `reread` as the
// caller set them.
HRESULT ForwardingSettingBackend::ChangeInPlace(const std::string& directory,
                                                const std::string& name,
                                                const std::vector<ZEPSettingChange>& changes,
                                                bool replaceAll, const ZEPSettingSavePlan& plan,
                                                ZEPSettingLayerContent* held,
                                                ZEPSettingFileStamp* stamp, bool* reread) {
  return _inner->ChangeInPlace(directory, name, changes, replaceAll, plan, held, stamp, reread);
}

HRESULT ForwardingSettingBackend::RecordsInPlace(const std::string& directory,
                                                 const std::string& name, std::size_t limit,
                                                 std::vector<ZEPSettingFileRecord>* records,
                                                 ZEPSettingLayerContent* content) {
  return _inner->RecordsInPlace(directory, name, limit, records, content);
}

// Overriding this alone does not alter the stamps that ReadInPlace and ChangeInPlace fill in, as
// those go straight to the wrapped backend.
HRESULT ForwardingSettingBackend::StampInPlace(const std::string& directory,
                                               const std::string& name,
                                               ZEPSettingFileStamp* stamp) {
  return _inner->StampInPlace(directory, name, stamp);
}

HRESULT ForwardingSettingBackend::SettleInPlace(const std::string& directory,
                                                const std::string& name) {
  return _inner->SettleInPlace(directory, name);
}

bool ForwardingSettingBackend::KeepsChangesBeside(const std::string& bytes) const {
  return _inner->KeepsChangesBeside(bytes);
}

}  // namespace zeptesting
