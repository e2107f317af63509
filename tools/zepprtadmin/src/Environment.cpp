#include "Environment.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zepprtadmin {

void ApplyEnvironment(const Request& request) {
  if (request.settingsDirectory) {
    ::setenv(kUserSettingPathVariable, request.settingsDirectory->c_str(), 1);
  }
  if (request.referenceDirectories) {
    // Each was checked to hold no ':' (the separator).
    std::string joined;
    for (const std::string& directory : *request.referenceDirectories)
      joined += (joined.empty() ? "" : ":") + directory;
    ::setenv(kReferenceSettingPathVariable, joined.c_str(), 1);
  }
  if (request.administration) ::setenv(kAdministrationModeVariable, "1", 1);
  if (request.waitSeconds) {
    // The repository reads it at each publish.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", *request.waitSeconds);
    ::setenv(kLevelLockWaitVariable, seconds, 1);
  }
}

}  // namespace zepprtadmin
