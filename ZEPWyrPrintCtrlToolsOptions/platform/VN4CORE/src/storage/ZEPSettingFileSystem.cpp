/*
 * Examines and prepares the paths a repository file needs: what stands at a path, whether
 * something blocks the file or its SQLite companions, whether the first bytes fit a database, and
 * whether the directory can be made. The storage's write uses them in a fixed order: directory,
 * obstacles, probe, and the header once the file is open.
 */
#include "storage/ZEPSettingFileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

ZEPSettingFileState ZEPProbeSettingFile(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    // ENOTDIR means that a parent in the path is no directory, so nothing can exist at `path`
    // either.
    return errno == ENOENT || errno == ENOTDIR ? ZEPSettingFileState::Missing
                                               : ZEPSettingFileState::Unknown;
  }
  return S_ISREG(status.st_mode) ? ZEPSettingFileState::Regular : ZEPSettingFileState::NotAFile;
}

std::string ZEPFindSettingFileObstacle(const std::string& path) {
  // The empty suffix tests the file itself first. Missing or unreadable paths are no obstacle
  // here; callers probe the main file separately to tell those apart.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::string each = path + suffix;
    if (ZEPProbeSettingFile(each) == ZEPSettingFileState::NotAFile) return each;
  }
  return std::string();
}

HRESULT ZEPCheckSettingFileHeader(const unsigned char (&header)[16], long long fileSize) {
  static const unsigned char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                           'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  static const unsigned char kZeros[16] = {};
  // Sixteen zero bytes pass like an empty file, whatever the size.
  if (fileSize == 0 || std::memcmp(header, kZeros, sizeof kZeros) == 0) {
    return S_OK;
  }
  // A shorter file zero-filled could compare equal: it has no whole header.
  return fileSize >= static_cast<long long>(sizeof kMagic) &&
                 std::memcmp(header, kMagic, sizeof kMagic) == 0
             ? S_OK
             : ZEP_E_REPOSITORY_CORRUPT;
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat status;
  // stat follows links, unlike the lstat above, so a link to a directory counts as a directory.
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir with exactly 0700, whatever the umask; true when `path` is a
// directory afterwards.
bool MakeOneDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) {
    return chmod(path.c_str(), 0700) == 0;
  }
  // Another process may have made it since the caller looked; that is a success, and its mode is
  // left alone.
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
    // For "/a/b/c" this gives "/a", then "/a/b"; the search starts at 1 so that the leading slash
    // yields no empty prefix. The full path is made after the loop.
    const std::string parent = directory.substr(0, slash);
    if (!IsDirectory(parent) && !MakeOneDirectory(parent)) {
      return ZEP_E_REPOSITORY_WRITE;
    }
  }
  return MakeOneDirectory(directory) ? S_OK : ZEP_E_REPOSITORY_WRITE;
}
