#include "Environment.h"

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
}

}  // namespace zepprtadmin
