// Environment and path helpers.
#ifndef ZEPEnvironment_h
#define ZEPEnvironment_h

#include <string>

#include "ZEPVN4COREExport.h"

// The value of an environment variable, or null when it is not set. The
// pointer is the process environment's own; do not free or keep it.
extern "C" ZEP_VN4CORE_API const char* ZEPGetEnv(const char* name);

// The user's settings directory, decided here for every client (the
// repository, the tools): ZEPUserSettingPath when it is set and not empty;
// else $XDG_CONFIG_HOME/zep when XDG_CONFIG_HOME is an absolute path (a
// relative one is ignored, as other desktop programs ignore it); else
// $HOME/.config/zep when HOME is set and not empty; else empty: no
// directory can be named. The environment is read at each call. Deciding
// sets nothing: ZEPGetEnv("ZEPUserSettingPath") still answers the variable
// itself, so a component whose defaults depend on the variable sees it as
// the user left it.
ZEP_VN4CORE_API std::string ZEPUserSettingDirectory();

// Joins a directory and a name with the platform's separator '/' into the
// caller's buffer: "dir/name"; no separator is doubled when `dir` already ends
// with one, and an empty `dir` gives `name` alone. The buffer must hold
// strlen(dir) + strlen(name) + 2 bytes. Returns 0 on success, -1 when an
// argument is null (the buffer is then left as it was).
extern "C" ZEP_VN4CORE_API int ZEPMakePath(const char* dir, const char* name, char* buffer);

#endif
