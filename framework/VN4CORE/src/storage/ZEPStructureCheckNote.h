// A lasting note of the last check of a user's repository file that found
// its structure sound (SQLite's quick check: every page, its cells and the
// free list), so that a later read of the file, unchanged since, is spared
// the check, which costs a fifth of a cold read of a large file.
//
// The note holds the file's path and how the check saw it: device, inode,
// size, modification and change times in nanoseconds, and SQLite's change
// counter (bytes 24 to 27 of the header):
//
//   zep-structure-check 1
//   file /home/ann/.config/zep/Printers.zepsettings
//   status <device> <inode> <size> <mtime s> <mtime ns> <ctime s> <ctime ns> <changes>
//
// Every write to the file moves its change time, whoever makes it (a save,
// another tool, a copy written over it), and a file put in its place has
// another inode: a file that does not look as noted is checked again, and
// so is one whose note is missing, unreadable or of another file. A status
// is noted only when the file's change time lies more than a second before
// the check: a write within the same tick of a coarse clock (or of a file
// system that keeps whole seconds) could leave the time as it was. What no
// status shows (a disk that loses bits on its own) is not what the check
// is kept for: a save never writes over damage that a read or a program
// put there, and every save still checks the file it writes.
//
// The notes are kept in the user's cache ($XDG_CACHE_HOME/zep/checked, an
// absolute XDG_CACHE_HOME, else ~/.cache/zep/checked), one per file, under
// the rule of the level copies: only where that directory and the one above
// it are the user's alone and the cache's root is the user's or root's, as
// another user who could write a note could have a damaged file taken as
// checked. A note is written only when it changes, and without a sync: one
// lost in a crash only costs a check.
#ifndef ZEPStructureCheckNote_h
#define ZEPStructureCheckNote_h

#include <string>

#include "storage/ZEPSQLiteConnection.h"

// Checks the structure of the file `connection` holds open under a reader's
// lock (ZEPSQLiteConnection::CheckStructure), unless the file looks as when
// a check last found it sound; notes a check that finds it sound. SQLITE_OK
// when sound, else what CheckStructure answers.
int ZEPCheckStructureUnlessNoted(ZEPSQLiteConnection& connection);

// The directory the notes are kept in: empty when the user has no cache.
std::string ZEPStructureCheckNoteDirectory();

#endif
