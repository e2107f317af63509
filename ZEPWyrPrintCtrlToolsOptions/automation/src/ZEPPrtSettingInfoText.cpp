/*
 * Puts a setting's origin and lock level into words for the information triple. Both functions
 * read only the record they are given and always answer a text.
 */
#include "ZEPPrtSettingInfoText.h"

#include <string>

namespace {

ZEPUnicodeString LevelText(int level) {
  if (level == ZEPSettingLevelUser) {
    return ZEPUnicodeString("user");
  }
  // Level 0 is a real administration level; only a negative level other than the user's gives "".
  if (level >= 0) {
    return ZEPUnicodeString(("administration level " + std::to_string(level)).c_str());
  }
  return ZEPUnicodeString("");
}

}  // namespace

ZEPUnicodeString ZEPPrtOriginText(const ZEPSettingInfo& info) {
  switch (info.Origin) {
    case ZEPSettingOriginUser:
      return ZEPUnicodeString("user");
    case ZEPSettingOriginAdmin:
      return ZEPUnicodeString(("administration level " + std::to_string(info.OriginLevel)).c_str());
    case ZEPSettingOriginDefault:
      // Leaves the switch for the shared return, which also serves any unlisted origin.
      break;
  }
  return ZEPUnicodeString("default");
}

ZEPUnicodeString ZEPPrtLockLevelText(const ZEPSettingInfo& info) {
  if (info.Locked == 0) {
    return ZEPUnicodeString("");
  }
  return LevelText(info.LockLevel);
}
