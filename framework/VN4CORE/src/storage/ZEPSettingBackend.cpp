/*
 * Counts what foreign keys cost against one limit, and holds the answers a backend gives when it
 * does not override them. The three public Spend calls feed a single total, and IsForeign only
 * tells: charging is left to the caller.
 */
#include "ZEPSettingBackend.h"

#include "ZEPSettingLimits.h"

namespace {

// What a key and an integer count against the bound, beside a key's name
// and a text's bytes.
constexpr std::size_t kForeignKeyOverhead = 16;
constexpr std::size_t kForeignIntegerBytes = 8;

}  // namespace

// A null or empty set makes no key foreign. The set is kept by pointer, not copied, so it must
// outlive this object.
ZEPSettingForeignBytes::ZEPSettingForeignBytes(const std::set<std::string>* keysInUse)
    : _keys(keysInUse != nullptr && !keysInUse->empty() ? keysInUse : nullptr) {}

bool ZEPSettingForeignBytes::IsForeign(const std::string& key) const {
  return _keys != nullptr && _keys->count(key) == 0;
}

bool ZEPSettingForeignBytes::SpendKey(const std::string& key) {
  return Spend(key.size() + kForeignKeyOverhead);
}

bool ZEPSettingForeignBytes::SpendInteger() { return Spend(kForeignIntegerBytes); }

bool ZEPSettingForeignBytes::SpendText(std::size_t bytes) { return Spend(bytes); }

bool ZEPSettingForeignBytes::Spend(std::size_t bytes) {
  // Added before the comparison and kept when refused, so later charges fail too. A total exactly
  // at the limit still passes.
  _spent += bytes;
  return _spent <= static_cast<std::size_t>(ZEPSettingMaxLevelForeignBytes);
}

ZEPSettingBackend::~ZEPSettingBackend() {}

std::vector<ZEPSettingBackend::BesideFile> ZEPSettingBackend::FilesBeside() const { return {}; }

HRESULT ZEPSettingBackend::StampInPlace(const std::string&, const std::string&,
                                        ZEPSettingFileStamp* stamp) {
  *stamp = ZEPSettingFileStamp();
  return S_FALSE;
}

HRESULT ZEPSettingBackend::SettleInPlace(const std::string&, const std::string&) { return S_OK; }

bool ZEPSettingBackend::KeepsChangesBeside(const std::string&) const { return false; }
