#include "storage/ZEPLevelCopies.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "ZEPSettingLimits.h"
#include "storage/ZEPSettingFileSystem.h"

namespace {

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string ZEPLevelCopyPath(const ZEPSettingBackend& backend, const std::string& copies,
                             const std::string& directory, const std::string& name) {
  std::string key = directory;
  if (!key.empty() && key[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (cwd != nullptr) {
      key = (std::filesystem::path(cwd) / directory).lexically_normal().string();
      free(cwd);
    }
  }
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[hash & 15];
  return ZEPSettingFileIn(copies, backend.FileName(hex + "-" + name));
}

std::string ZEPLevelCopiesProblem(const std::string& copies) {
  const std::string parent = ParentOf(copies);
  const std::pair<std::string, bool> checks[] = {
      {copies, false}, {parent, false}, {ParentOf(parent), true}};
  for (const auto& [directory, ancestor] : checks) {
    struct stat status;
    if (lstat(directory.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
    const std::string problem = ZEPPrivateDirectoryProblem(directory, ancestor);
    if (!problem.empty()) return directory + " is " + problem;
  }
  return std::string();
}

void ZEPKeepLevelCopy(const std::string& copyPath, const std::string& copies,
                      const std::string& bytes) {
  std::string kept;
  if (ZEPReadWholeFile(copyPath, &kept, static_cast<std::size_t>(ZEPSettingMaxFileBytes)) == S_OK &&
      kept == bytes) {
    return;
  }
  if (ZEPEnsureSettingDirectory(copies, 0700) != S_OK) return;
  // Made meanwhile by someone else: not used.
  if (!ZEPLevelCopiesProblem(copies).empty()) return;
  ZEPReplaceFileWhole(copyPath, bytes, 0600);
}
