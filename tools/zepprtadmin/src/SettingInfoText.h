// The administration state of a setting, as `info` prints it.
#ifndef ZEPPRTADMIN_SETTING_INFO_TEXT_H
#define ZEPPRTADMIN_SETTING_INFO_TEXT_H

#include <string>

#include "PrinterSettings.h"

namespace zepprtadmin {

// "at administration level 0", "at the user level", "at no level".
std::string DescribeLockLevel(int level);

// The block `info` prints for one setting:
//   PrinterGroups:
//     origin: administration level 0
//     locked: yes, at administration level 0
//     changed by the user: no
std::string DescribeSettingState(const char* settingName, const SettingState& state);

}  // namespace zepprtadmin

#endif
