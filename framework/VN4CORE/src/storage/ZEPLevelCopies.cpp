/*
 * Keeps copies of level files in a private directory, each with a small source file beside it that
 * says which bytes it holds and how the level looked when they were read. A copy's path is derived
 * from the level's directory and the repository's name. A reader gets a copy back only when its
 * source file, size, digest and contents agree. The source is written for bytes that the copy
 * already holds, so the copy has to be kept first.
 */
#include "storage/ZEPLevelCopies.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "ZEPSettingLimits.h"
#include "storage/ZEPSettingFileSystem.h"
#include "storage/ZEPSha256.h"

namespace {

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string ZEPLevelCopyPath(const ZEPSettingBackend& backend, const std::string& copies,
                             const std::string& directory, const std::string& name) {
  std::string key = directory;
  // In "/srv/app", the directory "../adm" becomes "/srv/adm" before it is hashed; links are not
  // resolved. When the working directory cannot be told, the relative path is hashed as given.
  if (!key.empty() && key[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (cwd != nullptr) {
      key = (std::filesystem::path(cwd) / directory).lexically_normal().string();
      free(cwd);
    }
  }
  return ZEPSettingFileIn(copies, backend.FileName(ZEPPathHashName(key) + "-" + name));
}

std::string ZEPLevelCopiesProblem(const std::string& copies) {
  const std::string parent = ParentOf(copies);
  // For "/c/zep/levels" these are "/c/zep/levels", "/c/zep" and "/c"; only the last is held to the
  // looser rule for an ancestor. The first problem found is the one reported.
  const std::pair<std::string, bool> checks[] = {
      {copies, false}, {parent, false}, {ParentOf(parent), true}};
  for (const auto& [directory, ancestor] : checks) {
    struct stat status;
    // Only a directory that is surely absent is passed over. After any other lstat failure it is
    // still examined.
    if (lstat(directory.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
    const std::string problem = ZEPPrivateDirectoryProblem(directory, ancestor);
    if (!problem.empty()) return directory + " is " + problem;
  }
  return std::string();
}

bool ZEPKeepLevelCopy(const std::string& copyPath, const std::string& copies,
                      const std::string& bytes) {
  // Made first and checked second: the check lets a missing directory pass, so only a check made
  // afterwards judges the one that the copy goes into.
  if (ZEPEnsureSettingDirectory(copies, 0700) != S_OK) return false;
  // Made meanwhile by someone else: not used.
  if (!ZEPLevelCopiesProblem(copies).empty()) return false;
  return ZEPReplaceFileWhole(copyPath, bytes, 0600) == S_OK;
}

std::optional<ZEPLevelCopySource> ZEPLevelCopyAndSource(ZEPSettingBackend& backend,
                                                        const std::string& copyPath,
                                                        const std::set<std::string>* keysInUse,
                                                        std::string* sourceText,
                                                        ZEPSettingParsedFile* copy) {
  ZEPLevelCopySource source;
  std::string bytes;
  // The tests run from cheap to dear: the small source file comes before the copy, and the size
  // before the hash. A missing file (S_FALSE) counts as a failure too. Parsing comes last, and
  // *copy is emptied on failure because it may have been partly filled.
  if (ZEPReadWholeFile(ZEPLevelCopySourcePath(copyPath), sourceText, kZEPLevelCopySourceMaxBytes) !=
          S_OK ||
      !ZEPParseLevelCopySource(*sourceText, &source) ||
      ZEPReadWholeFile(copyPath, &bytes, static_cast<std::size_t>(ZEPSettingMaxFileBytes)) !=
          S_OK ||
      bytes.size() != source.size || backend.KeepsChangesBeside(bytes) ||
      ZEPSha256Hex(bytes) != source.digest || backend.Parse(bytes, keysInUse, 0, copy) != S_OK) {
    *copy = ZEPSettingParsedFile();
    return std::nullopt;
  }
  return source;
}

void ZEPKeepLevelCopySource(const std::string& copyPath, const std::string& bytes,
                            const ZEPLevelSnapshot& snapshot, const std::string& kept) {
  const std::string path = ZEPLevelCopySourcePath(copyPath);
  // Both must hold: the bytes are the file the record puts in place, and the looks stayed the same
  // during the read. An empty `kept` means that no source text was read, so there is nothing to
  // remove.
  if (!snapshot.current || !snapshot.looked) {
    if (!kept.empty()) std::remove(path.c_str());
    return;
  }
  ZEPLevelCopySource source;
  source.size = bytes.size();
  source.digest = ZEPSha256Hex(bytes);
  source.record = snapshot.recordLook;
  source.level = snapshot.levelLook;
  const std::string text = ZEPFormatLevelCopySource(source);
  // An unchanged source costs no write. A failed write is not reported; an older source then
  // stays, and its digest and looks are still compared before it is used.
  if (text != kept) ZEPReplaceFileWhole(path, text, 0600);
}
