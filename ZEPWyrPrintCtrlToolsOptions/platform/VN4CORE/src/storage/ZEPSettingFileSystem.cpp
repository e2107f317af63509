#include "storage/ZEPSettingFileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ZEPSettingFileState ZEPProbeSettingFile(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? ZEPSettingFileState::Missing
                                               : ZEPSettingFileState::Unknown;
  }
  return S_ISREG(status.st_mode) ? ZEPSettingFileState::Regular : ZEPSettingFileState::NotAFile;
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir with exactly 0700, whatever the umask; true when `path` is a
// directory afterwards.
bool MakeOneDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) {
    return chmod(path.c_str(), 0700) == 0;
  }
  return errno == EEXIST && IsDirectory(path);
}

}  // namespace

HRESULT ZEPEnsureSettingDirectory(const std::string& directory) {
  if (directory.empty()) {
    return ZEP_E_REPOSITORY_WRITE;
  }
  if (IsDirectory(directory)) {
    return S_OK;
  }
  // Parents first: each prefix ending before a '/'.
  for (std::size_t slash = directory.find('/', 1); slash != std::string::npos;
       slash = directory.find('/', slash + 1)) {
    const std::string parent = directory.substr(0, slash);
    if (!IsDirectory(parent) && !MakeOneDirectory(parent)) {
      return ZEP_E_REPOSITORY_WRITE;
    }
  }
  return MakeOneDirectory(directory) ? S_OK : ZEP_E_REPOSITORY_WRITE;
}

HRESULT ZEPEnsureSettingFile(const std::string& path) {
  switch (ZEPProbeSettingFile(path)) {
    case ZEPSettingFileState::Regular:
      return S_OK;
    case ZEPSettingFileState::NotAFile:
      return ZEP_E_REPOSITORY_CORRUPT;
    case ZEPSettingFileState::Unknown:
      return ZEP_E_REPOSITORY_WRITE;
    case ZEPSettingFileState::Missing:
      break;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) {  // another process made it meanwhile
      return ZEPProbeSettingFile(path) == ZEPSettingFileState::Regular ? S_OK
                                                                      : ZEP_E_REPOSITORY_CORRUPT;
    }
    return ZEP_E_REPOSITORY_WRITE;
  }
  const bool modeSet = fchmod(fd, 0600) == 0;
  close(fd);
  return modeSet ? S_OK : ZEP_E_REPOSITORY_WRITE;
}
