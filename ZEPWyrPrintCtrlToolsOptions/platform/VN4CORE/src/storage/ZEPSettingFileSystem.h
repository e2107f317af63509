// The file-system side of saving: the settings directory and the repository
// file are made owner-only, before SQLite opens the file.
#ifndef ZEPSettingFileSystem_h
#define ZEPSettingFileSystem_h

#include <string>

#include "ZEPResultCodes.h"

enum class ZEPSettingFileState { Missing, Regular, NotAFile, Unknown };

// What is at `path`. A symbolic link there is NotAFile: repository files are
// never reached through one. Unknown: stat failed otherwise (EACCES, EIO...).
ZEPSettingFileState ZEPProbeSettingFile(const std::string& path);

// Checks, before SQLite opens it (which may write to it, rolling back a
// journal it finds beside it), that the file at `path` starts as an SQLite
// database does ("SQLite format 3\0"). S_OK: it does, or it is empty (a new
// repository, *isEmpty set). ZEP_E_REPOSITORY_CORRUPT: anything else, a
// symbolic link or something that is not a regular file included.
// ZEP_E_REPOSITORY_READ: it could not be opened or read. S_FALSE: missing.
HRESULT ZEPCheckSettingFileHeader(const std::string& path, bool* isEmpty);

// Makes `directory` and any missing parent, each created one with mode 0700.
// S_OK when it exists as a directory afterwards, else ZEP_E_REPOSITORY_WRITE.
HRESULT ZEPEnsureSettingDirectory(const std::string& directory);

// Creates an empty file of mode 0600 at `path` unless one is there.
// S_OK when a regular file is there afterwards; ZEP_E_REPOSITORY_CORRUPT when
// something else (a directory) is; ZEP_E_REPOSITORY_WRITE when it cannot be
// created.
HRESULT ZEPEnsureSettingFile(const std::string& path);

#endif
