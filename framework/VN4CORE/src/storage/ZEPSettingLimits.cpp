#include "ZEPSettingLimits.h"

#include <cstring>

bool ZEPIsStorableSettingKey(const char* key) {
  return key != nullptr && std::strlen(key) <= static_cast<std::size_t>(ZEPSettingMaxKeyBytes);
}

bool ZEPIsStorableSettingText(std::size_t bytes) {
  return bytes <= static_cast<std::size_t>(ZEPSettingMaxValueBytes);
}
