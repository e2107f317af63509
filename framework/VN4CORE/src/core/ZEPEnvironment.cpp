/*
 * Reads the process environment and joins paths; the settings directory comes from the first
 * usable of three variables, with an empty value counting as unset.
 */
#include "ZEPEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>

const char* ZEPGetEnv(const char* name) {
  if (name == nullptr) return nullptr;
  return std::getenv(name);
}

namespace {

std::string NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string ZEPUserSettingDirectory() {
  if (std::string named = NonEmptyVariable("ZEPUserSettingPath"); !named.empty()) return named;
  const std::string configHome = NonEmptyVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME; an empty result means that no
  // variable was usable.
  if (!configHome.empty() && configHome[0] == '/') return configHome + "/zep";
  const std::string home = NonEmptyVariable("HOME");
  return home.empty() ? std::string() : home + "/.config/zep";
}

int ZEPMakePath(const char* dir, const char* name, char* buffer) {
  if (dir == nullptr || name == nullptr || buffer == nullptr) return -1;
  const std::size_t dirLength = std::strlen(dir);
  const std::size_t nameLength = std::strlen(name);
  // memmove: the caller may pass a buffer that overlaps the name or the
  // directory (building a path in place).
  const bool needsSeparator = dirLength > 0 && dir[dirLength - 1] != '/';
  const std::size_t nameOffset = dirLength + (needsSeparator ? 1 : 0);
  // The name moves first: if it already sits at the start of the buffer, copying dir first would
  // overwrite it. "/a" and "b" put it at offset 3, giving "/a/b".
  std::memmove(buffer + nameOffset, name, nameLength + 1);
  std::memmove(buffer, dir, dirLength);
  if (needsSeparator) buffer[dirLength] = '/';
  return 0;
}
