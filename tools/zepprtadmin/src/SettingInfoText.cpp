#include "SettingInfoText.h"

#include "ZEPSettingInfo.h"

namespace zepprtadmin {

std::string DescribeLockLevel(int level) {
  if (level >= 0) return "at administration level " + std::to_string(level);
  if (level == ZEPSettingLevelUser) return "at the user level";
  return "at no level";
}

std::string DescribeSettingState(const char* settingName, const SettingState& state) {
  std::string text = std::string(settingName) + ":\n  origin: ";
  switch (state.origin) {
    case ZEPSettingOriginDefault:
      text += "default (nothing stored)";
      break;
    case ZEPSettingOriginAdmin:
      text += "administration level " + std::to_string(state.originLevel);
      break;
    case ZEPSettingOriginUser:
      text += "user";
      break;
    default:
      text += "unknown (" + std::to_string(state.origin) + ")";
  }
  text += "\n  locked: ";
  text += state.locked ? "yes, " + DescribeLockLevel(state.lockLevel) : std::string("no");
  text += "\n  changed by the user: ";
  text += state.userModified ? "yes" : "no";
  text += '\n';
  return text;
}

}  // namespace zepprtadmin
