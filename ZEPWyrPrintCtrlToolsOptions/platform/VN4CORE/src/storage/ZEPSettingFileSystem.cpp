#include "storage/ZEPSettingFileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ZEPSettingFileState ZEPProbeSettingFile(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? ZEPSettingFileState::Missing
                                               : ZEPSettingFileState::Unknown;
  }
  return S_ISREG(status.st_mode) ? ZEPSettingFileState::Regular : ZEPSettingFileState::NotAFile;
}

HRESULT ZEPCheckSettingFileHeader(const std::string& path, bool* isEmpty) {
  static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                  'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  *isEmpty = false;
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return S_FALSE;
    return errno == ELOOP ? ZEP_E_REPOSITORY_CORRUPT : ZEP_E_REPOSITORY_READ;
  }
  HRESULT hr = S_OK;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    hr = ZEP_E_REPOSITORY_READ;
  } else if (!S_ISREG(status.st_mode)) {
    hr = ZEP_E_REPOSITORY_CORRUPT;
  } else if (status.st_size == 0) {
    *isEmpty = true;
  } else {
    char header[sizeof kMagic];
    std::size_t got = 0;
    while (got < sizeof header) {
      const ssize_t n = pread(fd, header + got, sizeof header - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        hr = ZEP_E_REPOSITORY_READ;
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (hr == S_OK && (got != sizeof header || std::memcmp(header, kMagic, sizeof header) != 0)) {
      hr = ZEP_E_REPOSITORY_CORRUPT;
    }
  }
  close(fd);
  return hr;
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
