// Each user's last good copies of the administration levels, for every
// backend: where a level's copy is kept, whether the copies directory is the
// user's alone, and keeping a copy.
#ifndef ZEPLevelCopies_h
#define ZEPLevelCopies_h

#include <optional>
#include <set>
#include <string>

#include "ZEPSettingBackend.h"
#include "storage/ZEPLevelCopySource.h"
#include "storage/ZEPLevelSnapshot.h"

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
// in `copies`, which held other bytes. A copy that cannot be kept is no
// failure of the read: false then.
bool ZEPKeepLevelCopy(const std::string& copyPath, const std::string& copies,
                      const std::string& bytes);

// The copy at `copyPath` and what it was taken from, when both may be
// believed: the source file reads whole, the copy holds the bytes it names
// and parses as a level of `backend`'s (*copy), and its file keeps no
// changes beside it (a write-ahead log may hold what the file does not: such
// a copy is never taken for its level unread). *sourceText receives the
// source file as read. nullopt, with *copy empty, for anything else.
std::optional<ZEPLevelCopySource> ZEPLevelCopyAndSource(ZEPSettingBackend& backend,
                                                        const std::string& copyPath,
                                                        const std::set<std::string>* keysInUse,
                                                        std::string* sourceText,
                                                        ZEPSettingParsedFile* copy);

// Says beside the copy at `copyPath` (which holds `bytes`, just read whole
// from the level as `snapshot`) what it was taken from. Left as it was when
// it already says so (`kept`, the source file as read); removed when the
// looks may not be those of the bytes (a later read then reads the level).
// Only the file a record puts in place is noted: bytes of the file it
// replaces are read while a publish is under way, and the file that then
// stands in their place, new, may still look old to a client that caches
// attributes.
void ZEPKeepLevelCopySource(const std::string& copyPath, const std::string& bytes,
                            const ZEPLevelSnapshot& snapshot, const std::string& kept);

#endif
