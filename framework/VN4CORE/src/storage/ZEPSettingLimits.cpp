/*
 * Tells whether a key, a value's text or a lock reason may be stored; a length equal to its limit
 * still passes.
 */
#include "ZEPSettingLimits.h"

#include <cstring>

#include "ZEPUtf8.h"

bool ZEPIsStorableSettingKey(const char* key) {
  return key != nullptr && std::strlen(key) <= static_cast<std::size_t>(ZEPSettingMaxKeyBytes);
}

bool ZEPIsStorableSettingText(std::size_t bytes) {
  return bytes <= static_cast<std::size_t>(ZEPSettingMaxValueBytes);
}

bool ZEPIsStorableLockReason(const char* reason, std::size_t bytes) {
  if (reason == nullptr || bytes > static_cast<std::size_t>(ZEPSettingMaxLockReasonBytes)) {
    return false;
  }
  for (std::size_t i = 0; i < bytes;) {
    std::size_t length = 0;
    const char32_t c = zeputf::DecodeUtf8(reason + i, bytes - i, length);
    // Ill-formed UTF-8 or a control character, tab and newline included, refuses the whole reason;
    // an empty reason passes.
    if (c == zeputf::kIllFormed || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    i += length;
  }
  return true;
}
