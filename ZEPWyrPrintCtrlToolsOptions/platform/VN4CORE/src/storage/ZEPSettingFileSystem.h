// The file-system side of saving: the settings directory and the repository
// file are made owner-only, before SQLite opens the file.
#ifndef ZEPSettingFileSystem_h
#define ZEPSettingFileSystem_h

#include <string>

#include "ZEPResultCodes.h"

enum class ZEPSettingFileState { Missing, Regular, NotAFile, Unknown };

// What is at `path` (following symbolic links).
ZEPSettingFileState ZEPProbeSettingFile(const std::string& path);

// Makes `directory` and any missing parent, each created one with mode 0700.
// S_OK when it exists as a directory afterwards, else ZEP_E_REPOSITORY_WRITE.
HRESULT ZEPEnsureSettingDirectory(const std::string& directory);

// Creates an empty file of mode 0600 at `path` unless one is there.
// S_OK when a regular file is there afterwards; ZEP_E_REPOSITORY_CORRUPT when
// something else (a directory) is; ZEP_E_REPOSITORY_WRITE when it cannot be
// created.
HRESULT ZEPEnsureSettingFile(const std::string& path);

#endif
