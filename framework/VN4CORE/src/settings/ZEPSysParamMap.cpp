#include "ZEPSysParamMap.h"

#include <cstring>
#include <mutex>

#include "settings/ZEPSettingKeysInUse.h"

namespace {

// Never destroyed: maps with static storage are made and read while
// libraries load and unload.
std::mutex& KeysMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::shared_ptr<const std::set<std::string>>& Keys() {
  static auto* keys = new std::shared_ptr<const std::set<std::string>>;
  return *keys;
}

}  // namespace

void ZEPNoteSettingKeysInUse(char** keys) {
  if (keys == nullptr || *keys == nullptr) return;
  const std::lock_guard<std::mutex> held(KeysMutex());
  auto more = Keys() ? std::make_shared<std::set<std::string>>(*Keys())
                     : std::make_shared<std::set<std::string>>();
  for (char** key = keys; *key != nullptr; ++key) more->insert(*key);
  Keys() = std::move(more);
}

std::shared_ptr<const std::set<std::string>> ZEPSettingKeysInUse() {
  const std::lock_guard<std::mutex> held(KeysMutex());
  return Keys();
}

ZEPSysParamMap::ZEPSysParamMap(ZEPSysParamMap** listHead, char** nameAndKeys)
    : _nameAndKeys(nameAndKeys), _next(nullptr) {
  // What a level may hold beyond the settings' keys is bounded.
  ZEPNoteSettingKeysInUse(GetKeys());
  if (listHead == nullptr) {
    return;
  }
  // Linked at the tail, so that the list keeps the order of construction.
  ZEPSysParamMap** link = listHead;
  while (*link != nullptr) {
    link = &(*link)->_next;
  }
  *link = this;
}

// Maps with static storage stay linked while the process unloads: unlinking
// here could touch a list head that is already gone.
ZEPSysParamMap::~ZEPSysParamMap() {}

const char* ZEPSysParamMap::GetSettingName() const {
  return _nameAndKeys != nullptr ? _nameAndKeys[0] : nullptr;
}

char** ZEPSysParamMap::GetKeys() const {
  if (_nameAndKeys == nullptr) {
    return nullptr;
  }
  // An empty array (no name) has no keys either: answer its null end.
  return _nameAndKeys[0] != nullptr ? _nameAndKeys + 1 : _nameAndKeys;
}

ZEPSysParamMap* ZEPSysParamMap::GetNext() const { return _next; }

const ZEPSysParamMap* ZEPSysParamMap::Find(const ZEPSysParamMap* head, const char* settingName) {
  if (settingName == nullptr) {
    return nullptr;
  }
  for (const ZEPSysParamMap* map = head; map != nullptr; map = map->_next) {
    const char* name = map->GetSettingName();
    if (name != nullptr && std::strcmp(name, settingName) == 0) {
      return map;
    }
  }
  return nullptr;
}
