// Each user's last good copies of the administration levels, for every
// backend: where a level's copy is kept, whether the copies directory is the
// user's alone, and keeping a copy.
#ifndef ZEPLevelCopies_h
#define ZEPLevelCopies_h

#include <string>

#include "ZEPSettingBackend.h"

// Where the copy of repository `name`'s level in `directory` is kept among
// `copies`: one file per level directory and repository, named after a hash
// of the directory's path (of its absolute form: a relative directory names
// another directory in each working directory), as `backend` names files.
std::string ZEPLevelCopyPath(const ZEPSettingBackend& backend, const std::string& copies,
                             const std::string& directory, const std::string& name);

// Why the copies directory may not be used: another user could put a level
// of their own there (or take the user's away). The copies directory and
// the one above it (".../zep/levels", made by us) must be the user's alone;
// the one above those (the cache's root) the user's or root's, and written
// by nobody else unless it is sticky. One that does not exist yet is made
// owner-only when a copy is kept. Empty when it may be used.
std::string ZEPLevelCopiesProblem(const std::string& copies);

// Keeps `bytes` (a level's file just read whole) as its copy at `copyPath`
// in `copies`, unless the copy already holds them. A copy that cannot be
// kept is no failure of the read.
void ZEPKeepLevelCopy(const std::string& copyPath, const std::string& copies,
                      const std::string& bytes);

#endif
