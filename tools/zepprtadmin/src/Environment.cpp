#include "Environment.h"

#include <cstdlib>

namespace zepprtadmin {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::optional<std::string> DefaultSettingsDirectory() {
  const std::string configHome = Variable("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME names the directory; a relative one is
  // ignored, as other desktop programs ignore it.
  if (!configHome.empty() && configHome[0] == '/') return configHome + "/zep";
  const std::string home = Variable("HOME");
  if (home.empty()) return std::nullopt;
  return home + "/.config/zep";
}

void ApplyEnvironment(const Request& request) {
  if (request.settingsDirectory) {
    ::setenv(kUserSettingPathVariable, request.settingsDirectory->c_str(), 1);
  } else if (Variable(kUserSettingPathVariable).empty()) {
    if (const auto directory = DefaultSettingsDirectory())
      ::setenv(kUserSettingPathVariable, directory->c_str(), 1);
  }
  if (request.referenceDirectories) {
    // Each was checked to hold no ':' (the separator).
    std::string joined;
    for (const std::string& directory : *request.referenceDirectories)
      joined += (joined.empty() ? "" : ":") + directory;
    ::setenv(kReferenceSettingPathVariable, joined.c_str(), 1);
  }
  if (request.administration) ::setenv(kAdministrationModeVariable, "1", 1);
}

}  // namespace zepprtadmin
