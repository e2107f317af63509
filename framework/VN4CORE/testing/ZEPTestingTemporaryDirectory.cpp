#include "ZEPTestingTemporaryDirectory.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

namespace zeptesting {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  const char* base = getenv("TMPDIR");
  const std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  _path = buffer.data();
}

TemporaryDirectory::~TemporaryDirectory() {
  // A test may have left a directory without write or search permission.
  nftw(
      _path.c_str(),
      [](const char* path, const struct stat*, int type, struct FTW*) {
        if (type == FTW_D || type == FTW_DNR) chmod(path, 0700);
        return 0;
      },
      16, FTW_PHYS);
  nftw(
      _path.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        std::remove(path);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace zeptesting
