// The variables the repository reads when it is made, set from the command
// line before the component is loaded.
#ifndef ZEPPRTADMIN_ENVIRONMENT_H
#define ZEPPRTADMIN_ENVIRONMENT_H

#include "CommandLine.h"

namespace zepprtadmin {

inline constexpr const char* kUserSettingPathVariable = "ZEPUserSettingPath";
inline constexpr const char* kReferenceSettingPathVariable = "ZEPReferenceSettingPath";
inline constexpr const char* kAdministrationModeVariable = "ZEPSettingAdministrationMode";
inline constexpr const char* kLevelLockWaitVariable = "ZEPLevelLockWait";

// Sets the variables from the request's options (an option wins over the
// variable): --settings-dir, the --reference-dir directories joined with
// ':', --admin, --wait. Without --settings-dir, ZEPUserSettingPath is left as it is:
// the framework decides the settings directory for every client
// (ZEPUserSettingDirectory), and the component's defaults depend on whether
// the variable is set.
void ApplyEnvironment(const Request& request);

}  // namespace zepprtadmin

#endif
