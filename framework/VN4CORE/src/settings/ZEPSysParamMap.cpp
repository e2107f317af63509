#include "ZEPSysParamMap.h"

#include <cstring>

ZEPSysParamMap::ZEPSysParamMap(ZEPSysParamMap** listHead, char** nameAndKeys)
    : _nameAndKeys(nameAndKeys), _next(nullptr) {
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
