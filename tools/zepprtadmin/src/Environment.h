// The variables the repository reads when it is made, set from the command
// line before the component is loaded.
#ifndef ZEPPRTADMIN_ENVIRONMENT_H
#define ZEPPRTADMIN_ENVIRONMENT_H

#include <optional>
#include <string>

#include "CommandLine.h"

namespace zepprtadmin {

inline constexpr const char* kUserSettingPathVariable = "ZEPUserSettingPath";
inline constexpr const char* kReferenceSettingPathVariable = "ZEPReferenceSettingPath";
inline constexpr const char* kAdministrationModeVariable = "ZEPSettingAdministrationMode";

// The settings directory used when neither --settings-dir nor
// ZEPUserSettingPath names one: $XDG_CONFIG_HOME/zep when that is an
// absolute path, else $HOME/.config/zep; none without a home.
std::optional<std::string> DefaultSettingsDirectory();

// Sets the variables from the request's options (an option wins over the
// variable): --settings-dir, the --reference-dir directories joined with
// ':', --admin; then, when no settings directory is named, the default one.
void ApplyEnvironment(const Request& request);

}  // namespace zepprtadmin

#endif
