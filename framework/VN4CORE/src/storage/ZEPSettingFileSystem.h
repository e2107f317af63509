// The file-system side of the repository files, for the storage and its
// backends alike: what is at a file's place, directories and whose they are,
// whole-file reads and replacements, lock files.
#ifndef ZEPSettingFileSystem_h
#define ZEPSettingFileSystem_h

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "ZEPResultCodes.h"

enum class ZEPSettingFileState { Missing, Regular, NotAFile, Unknown };

// What is at `path` (lstat: opens no descriptor). A symbolic link there is
// NotAFile: a repository file is never reached through a link in its own
// place. Unknown: stat failed otherwise (EACCES, EIO...).
ZEPSettingFileState ZEPProbeSettingFile(const std::string& path);

// The path of the file `fileName` in `directory`.
std::string ZEPSettingFileIn(const std::string& directory, const std::string& fileName);

// A short, fixed-length name for `text` (a path): its FNV-1a hash of 64
// bits as 16 lower-case hex digits. The files kept per path (the copies of
// levels, the notes of structure checks) are named by it, so it never
// changes.
std::string ZEPPathHashName(const std::string& text);

// The first of the repository file at `path` and the files a backend keeps
// beside it (`path` + each of `suffixesBeside`) that exists as anything but
// a regular file: a symbolic link (never followed), a directory, a pipe
// (whose open would block forever), a device. Empty when there is none.
std::string ZEPFindSettingFileObstacle(const std::string& path,
                                       const std::vector<std::string>& suffixesBeside);

// Makes `directory` and any missing parent, each created one with exactly
// `mode` (0700 for the user's own, 0755 for an administration level's; one
// that cannot be given its mode is removed again); directories that exist
// are left as they are. S_OK when it exists as a directory afterwards, else
// ZEP_E_REPOSITORY_WRITE (ZEP_E_DISK_FULL when the disk is full).
HRESULT ZEPEnsureSettingDirectory(const std::string& directory, unsigned mode = 0700);

// The write failure for the errno of a failed call: ZEP_E_DISK_FULL for a
// full disk or an exhausted quota, else ZEP_E_REPOSITORY_WRITE.
HRESULT ZEPWriteFailureOfErrno(int error);

// Why `directory` is not this process's user's alone: empty when it is a
// directory owned by that user that nobody else can write; else what is
// wrong ("owned by user 1001, not by user 1000", "writable by other users
// (mode 0777)"). `ancestor`: a directory above one of the user's own,
// which may also be root's, and may be writable by others when it is
// sticky (others cannot remove or rename what they do not own there).
std::string ZEPPrivateDirectoryProblem(const std::string& directory, bool ancestor = false);

// What lets users other than this process's and root replace a level's
// file in `directory`: empty when nothing does; else "owned by user 1001,
// who can replace its files" or "writable by every user (mode 0777), who
// can replace its files". Members of the directory's group may: its group
// is the administrators'.
std::string ZEPLevelDirectoryProblem(const std::string& directory);

// Whether the modes and owners of what is at `path` are those of a local
// file system, which decides who may write there. False on network and
// FUSE file systems (NFS, SMB, sshfs, GlusterFS...), which may show modes
// that are not the server's (an SMB share mounted without its Unix
// extensions shows 0777 for everything), and when it cannot be told.
bool ZEPModesAreLocal(const std::string& path);

// Reads the whole regular file at `path` into *bytes, never through a link
// in its own place and never blocking on a pipe. S_OK; S_FALSE when there is
// nothing at `path`; ZEP_E_REPOSITORY_NOT_A_FILE for a link or a special
// file; ZEP_E_REPOSITORY_READ when it cannot be opened or read;
// ZEP_E_REPOSITORY_TOO_LARGE when it holds more than `maxBytes` (its size
// is looked at before anything is read); E_OUTOFMEMORY. `fresh`: the pages
// of the file this machine keeps cached are dropped first, so that every
// byte comes from the file as it is now (a network file system may keep
// pages of a file that was replaced since).
HRESULT ZEPReadWholeFile(const std::string& path, std::string* bytes,
                         std::size_t maxBytes = static_cast<std::size_t>(-1), bool fresh = false);

// Replaces the file at `path` whole with `bytes`, mode exactly `mode`: the
// bytes go to "<path>.new" (made afresh), which is synced and renamed over
// `path`, and the directory is synced. A reader sees the old file or the new
// one, whole. A rename refused because another client holds the old file
// open (EEXIST from smbnetfs, EACCES or EBUSY from others) is tried again
// for about a second. S_OK, or ZEP_E_REPOSITORY_WRITE (ZEP_E_DISK_FULL when the
// disk is full) with `path` as it was. `laterThanSecond` (when not
// kZEPAnySecond): a new file whose modification time falls in that second
// or before is given the next second as its modification time, so that it
// looks unlike the file it replaces where times are kept in whole seconds
// (SFTP); a time that cannot be set is left as it is.
inline constexpr long long kZEPAnySecond = -(1LL << 62);
HRESULT ZEPReplaceFileWhole(const std::string& path, const std::string& bytes, unsigned mode,
                            long long laterThanSecond = kZEPAnySecond);

// Creates the lock file at `path` exclusively (never through a link) and
// writes `holder` into it. S_OK: the caller holds the lock. While it
// exists, it is tried again for up to `wait`, first after 50 ms, then at
// twice the pause each time (at most a second). ZEP_E_LEVEL_LOCKED: it
// exists still; *existingHolder (when not null) receives what it says.
// ZEP_E_LEVEL_LOCK_STALE, at once: it names a process of this host that no
// longer runs (ZEPHolderHasEnded), which will never remove it; it is left
// in place (two publishers removing it at once could each take the lock),
// and *existingHolder receives what it says. ZEP_E_REPOSITORY_WRITE: it
// cannot be made.
HRESULT ZEPTakeLockFile(const std::string& path, const std::string& holder,
                        std::string* existingHolder,
                        std::chrono::milliseconds wait = std::chrono::milliseconds(0));
// Gives back a lock file taken by ZEPTakeLockFile; a removal that fails is
// tried again before the lock is left to block the next publisher. False
// when the lock file is left in place (its file system stopped answering,
// say).
bool ZEPReleaseLockFile(const std::string& path);

#endif
