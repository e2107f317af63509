/*
 * Changes environment variables for the length of a scope. Each Set saves the present value, or
 * its absence, before it writes the new one, and the destructor puts the saved ones back; the
 * settings variant only hands the base class a fixed list of variables.
 */
#include "ZEPTestingEnvironment.h"

#include <stdlib.h>

namespace zeptesting {

void SetEnvironment(const char* name, const char* value) {
  // An empty string sets the variable to an empty value; only null removes it.
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value) {
  Set(name, value);
}

ScopedEnvironment::ScopedEnvironment(std::initializer_list<Variable> variables) {
  for (const Variable& variable : variables) Set(variable.first, variable.second);
}

void ScopedEnvironment::Set(const char* name, const std::optional<std::string>& value) {
  const char* previous = getenv(name);
  // Copied into a string now, as the text getenv points to may not outlast the change below.
  _previous.emplace_back(name,
                         previous != nullptr ? std::optional<std::string>(previous) : std::nullopt);
  SetEnvironment(name, value ? value->c_str() : nullptr);
}

ScopedEnvironment::~ScopedEnvironment() {
  // In reverse, so that a variable set twice ends as it was before the first.
  for (auto it = _previous.rbegin(); it != _previous.rend(); ++it) {
    SetEnvironment(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
  }
}

ScopedSettingsEnvironment::ScopedSettingsEnvironment(std::optional<std::string> userDirectory,
                                                     std::optional<std::string> referencePath)
    : ScopedEnvironment({{"ZEPUserSettingPath", std::move(userDirectory)},
                         {"ZEPReferenceSettingPath", std::move(referencePath)},
                         {"ZEPSettingAdministrationMode", std::nullopt},
                         {"ZEPPrintersPath", std::nullopt}}) {}

}  // namespace zeptesting
