// The one list of result codes the stand-in knows: each with its symbol, its
// value and a one-line message. Included by ZEPResultCodes.h, which defines
// the constants, and by the library's table behind ZEPResultCodeName and
// ZEPResultCodeMessage; each includer defines ZEP_RESULT_CODE first.
//
// ZEP_RESULT_CODE(symbol, value, message)

// Common codes.
ZEP_RESULT_CODE(S_OK, 0x00000000, "success")
ZEP_RESULT_CODE(S_FALSE, 0x00000001, "success, with nothing done")
ZEP_RESULT_CODE(E_NOTIMPL, 0x80004001, "operation not implemented")
ZEP_RESULT_CODE(E_NOINTERFACE, 0x80004002, "interface not supported")
ZEP_RESULT_CODE(E_POINTER, 0x80004003, "null pointer argument")
ZEP_RESULT_CODE(E_FAIL, 0x80004005, "unspecified failure")
ZEP_RESULT_CODE(E_ACCESSDENIED, 0x80070005, "access denied")
ZEP_RESULT_CODE(E_OUTOFMEMORY, 0x8007000E, "out of memory")
ZEP_RESULT_CODE(E_INVALIDARG, 0x80070057, "invalid argument")

// Repository codes (facility 0x0A0 of the stand-in).
// The value does not come from the user's own layer (GetInfo).
ZEP_RESULT_CODE(ZEP_S_ADMIN_VALUE, 0x000A0001, "the value comes from an administration level")
// The value is the built-in default: no layer holds it (GetInfo).
ZEP_RESULT_CODE(ZEP_S_DEFAULT_VALUE, 0x000A0002, "the value is the built-in default")
// A repository file could not be read: it is not one of ours, or it is corrupt.
ZEP_RESULT_CODE(ZEP_E_REPOSITORY_CORRUPT, 0x800A0001,
                "repository file unreadable: not a repository, or corrupt")
// A repository file has a schema version this build does not know.
ZEP_RESULT_CODE(ZEP_E_REPOSITORY_SCHEMA, 0x800A0002,
                "repository file has an unknown schema version")
// A repository file or its directory could not be written.
ZEP_RESULT_CODE(ZEP_E_REPOSITORY_WRITE, 0x800A0003,
                "repository file or directory could not be written")
// No user settings directory: neither ZEPUserSettingPath nor
// XDG_CONFIG_HOME nor HOME names one (ZEPUserSettingDirectory).
ZEP_RESULT_CODE(
    ZEP_E_NO_SETTINGS_DIRECTORY, 0x800A0004,
    "no user settings directory: ZEPUserSettingPath, XDG_CONFIG_HOME and HOME are unset "
    "or empty")
// The repository name is not a plain name (it holds a separator or "..").
ZEP_RESULT_CODE(ZEP_E_BAD_REPOSITORY_NAME, 0x800A0005, "repository name is not a plain name")
// Another process holds the repository file's write lock for too long.
ZEP_RESULT_CODE(ZEP_E_REPOSITORY_BUSY, 0x800A0006, "repository file is locked by another process")
// A repository file could not be read: an I/O or permission failure, not a
// fault of the file's content.
ZEP_RESULT_CODE(ZEP_E_REPOSITORY_READ, 0x800A0007, "a repository file could not be read")
// A symbolic link or a special file (a directory, a pipe, a device) stands
// where a repository file or a file its storage keeps beside it (its
// journal) belongs: refused by design, never followed or opened.
ZEP_RESULT_CODE(ZEP_E_REPOSITORY_NOT_A_FILE, 0x800A0008,
                "a link or a special file stands where a repository file or its journal belongs")
// A publish of an administration level found the level's lock file: another
// administrator is publishing it, or a publish was killed and left it.
ZEP_RESULT_CODE(ZEP_E_LEVEL_LOCKED, 0x800A0009,
                "another publish of this administration level holds its lock file")
// An administration level could not be read and no copy of it is kept: its
// locks cannot be checked, so nothing may be written over it.
ZEP_RESULT_CODE(ZEP_E_LEVEL_UNAVAILABLE, 0x800A000A,
                "an administration level could not be read and no copy of it is kept")
// ZEPSettingAdministrationMode holds something other than 0 or 1.
ZEP_RESULT_CODE(ZEP_E_BAD_ADMINISTRATION_MODE, 0x800A000B,
                "ZEPSettingAdministrationMode must be 0 or 1")
// Administration mode, but ZEPReferenceSettingPath names no directory.
ZEP_RESULT_CODE(ZEP_E_NO_ADMINISTRATION_DIRECTORY, 0x800A000C,
                "administration mode needs a directory in ZEPReferenceSettingPath")
// An administration level's file has a journal or a write-ahead log beside
// it: something changes it in place, or such a change was interrupted. Its
// bytes may be half written, or its newest pages be in the log alone, so it
// is not read as a snapshot; its administrator's next publish takes the
// journal or the log in first.
ZEP_RESULT_CODE(ZEP_E_LEVEL_CHANGED_IN_PLACE, 0x800A000D,
                "an administration level's file has a journal or a write-ahead log beside it: it "
                "was changed in place")
// A repository file is larger than the storage reads (ZEPSettingMaxFileBytes):
// refused by its size, before anything of it is read.
ZEP_RESULT_CODE(ZEP_E_REPOSITORY_TOO_LARGE, 0x800A000E,
                "a repository file is larger than a settings repository may be")
// An administration level's file did not read as the file its publish
// record names, in several reads: it was replaced while it was read and
// the file system served parts of two publishes, or it was put in place
// without its record (by hand, or by an older publisher).
ZEP_RESULT_CODE(ZEP_E_LEVEL_NOT_WHOLE, 0x800A000F,
                "an administration level's file did not read whole as one publish")
// A repository file or directory could not be written: its disk is full,
// or its owner's quota is used up.
ZEP_RESULT_CODE(ZEP_E_DISK_FULL, 0x800A0010,
                "the disk (or the quota) holding a repository file is full")
// A publish was refused: the level's directory lets users other than the
// administrator (and root) replace the level's file.
ZEP_RESULT_CODE(ZEP_E_LEVEL_DIRECTORY_UNSAFE, 0x800A0011,
                "an administration level's directory lets other users replace the level")
// An administration level's file system did not answer within the bound a
// level is waited for (ZEPLevelReadTimeout): its share stopped answering.
ZEP_RESULT_CODE(ZEP_E_LEVEL_NOT_ANSWERING, 0x800A0012,
                "an administration level's file system did not answer in time")
// An administration level holds more under keys that no setting of this
// process uses than a level may (ZEPSettingMaxLevelForeignBytes): refused
// before more of it is kept.
ZEP_RESULT_CODE(ZEP_E_LEVEL_FOREIGN_KEYS, 0x800A0013,
                "an administration level holds too much under keys no setting uses")
// An administration level's file holds an older version than the copy this
// user read before (an old file was put in its place): the copy serves, as
// a level's versions only grow.
ZEP_RESULT_CODE(ZEP_E_LEVEL_OLDER_THAN_COPY, 0x800A0014,
                "an administration level's file is of an older version than the copy read before")
// A publish found the level's lock file left by a process of this host
// that no longer runs: no publish holds it, and it refuses every publish
// until it is removed.
ZEP_RESULT_CODE(ZEP_E_LEVEL_LOCK_STALE, 0x800A0015,
                "an administration level's lock file was left by a process that no longer runs")
// A layer's history keeps no values as far back as the version asked for,
// or no record of it: the layer cannot be told as it was then.
ZEP_RESULT_CODE(ZEP_E_HISTORY_NOT_KEPT, 0x800A0016,
                "the history does not keep that version of the layer")
// ZEPSettingAdministrationLevel is not the number of a directory of
// ZEPReferenceSettingPath.
ZEP_RESULT_CODE(ZEP_E_BAD_ADMINISTRATION_LEVEL, 0x800A0017,
                "ZEPSettingAdministrationLevel must name a level of ZEPReferenceSettingPath")
