/*
 * Decides by length in bytes whether a key or text can be stored; both limits are inclusive, and a
 * null key is refused.
 */
#include "ZEPSettingRepository.h"

#include <cstring>

#include "ZEPSysSettingController.h"

ZEPSettingRepository::~ZEPSettingRepository() {}

bool ZEPIsStorableSettingKey(const char* key) {
  return key != nullptr && std::strlen(key) <= static_cast<std::size_t>(ZEPSettingMaxKeyBytes);
}

bool ZEPIsStorableSettingText(std::size_t bytes) {
  return bytes <= static_cast<std::size_t>(ZEPSettingMaxValueBytes);
}
