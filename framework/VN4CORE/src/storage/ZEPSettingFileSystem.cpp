#include "storage/ZEPSettingFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "storage/ZEPSaveIdentity.h"

ZEPSettingFileState ZEPProbeSettingFile(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? ZEPSettingFileState::Missing
                                               : ZEPSettingFileState::Unknown;
  }
  return S_ISREG(status.st_mode) ? ZEPSettingFileState::Regular : ZEPSettingFileState::NotAFile;
}

std::string ZEPPathHashName(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[hash & 15];
  return hex;
}

std::string ZEPSettingFileIn(const std::string& directory, const std::string& fileName) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') {
    path.push_back('/');
  }
  return path + fileName;
}

std::string ZEPFindSettingFileObstacle(const std::string& path,
                                       const std::vector<std::string>& suffixesBeside) {
  if (ZEPProbeSettingFile(path) == ZEPSettingFileState::NotAFile) return path;
  for (const std::string& suffix : suffixesBeside) {
    const std::string each = path + suffix;
    if (ZEPProbeSettingFile(each) == ZEPSettingFileState::NotAFile) return each;
  }
  return std::string();
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir with exactly `mode`, whatever the umask; true when `path` is a
// directory afterwards. A directory that could not be given its mode is
// removed again: an existing directory is left as it is, so the next attempt
// would otherwise keep the umask's mode (a level no other user can read).
HRESULT MakeOneDirectory(const std::string& path, unsigned mode) {
  if (mkdir(path.c_str(), mode) == 0) {
    if (chmod(path.c_str(), mode) == 0) return S_OK;
    rmdir(path.c_str());
    return ZEP_E_REPOSITORY_WRITE;
  }
  if (errno == EEXIST && IsDirectory(path)) return S_OK;
  return ZEPWriteFailureOfErrno(errno);
}

// Removes the file at `path`: true when it is gone. An unlink that fails for
// another reason than a missing file (an I/O error, an interrupted call) is
// tried again, so that one failed call leaves no lock or temporary file
// behind.
bool RemoveFile(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  }
  return false;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Renames `from` over `to`. A file server that refuses to replace a file
// another client holds open (an SMB share does, while a reader reads the
// old file) is asked again for about a second before the rename fails.
bool RenameOver(const std::string& from, const std::string& to) {
  for (int attempt = 0;; ++attempt) {
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    const int error = errno;
    // smbnetfs answers such a rename with EEXIST (which a rename over a
    // file never answers otherwise), others with EACCES or EBUSY.
    const bool refused = error == EEXIST || error == EACCES || error == EBUSY || error == EPERM ||
                         error == EAGAIN || error == ETXTBSY;
    if (attempt == 40 || !refused) return false;
    usleep(25 * 1000);
    errno = error;
  }
}

// Syncs a directory, so that a rename or a new entry in it lasts.
bool SyncDirectory(const std::string& directory) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = fsync(descriptor) == 0;
  close(descriptor);
  return synced;
}

}  // namespace

HRESULT ZEPWriteFailureOfErrno(int error) {
  return error == ENOSPC || error == EDQUOT ? ZEP_E_DISK_FULL : ZEP_E_REPOSITORY_WRITE;
}

HRESULT ZEPEnsureSettingDirectory(const std::string& directory, unsigned mode) {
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
    if (!IsDirectory(parent)) {
      const HRESULT made = MakeOneDirectory(parent, mode);
      if (made != S_OK) return made;
    }
  }
  return MakeOneDirectory(directory, mode);
}

namespace {

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::string ZEPPrivateDirectoryProblem(const std::string& directory, bool ancestor) {
  struct stat status;
  if (lstat(directory.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISLNK(status.st_mode) && !ancestor) return "a symbolic link";
  if (S_ISLNK(status.st_mode) && stat(directory.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return "not a directory";
  const uid_t me = geteuid();
  if (status.st_uid != me && !(ancestor && status.st_uid == 0)) {
    return "owned by user " + std::to_string(status.st_uid) + ", not by user " + std::to_string(me);
  }
  const bool sticky = (status.st_mode & S_ISVTX) != 0;
  if ((status.st_mode & 022) != 0 && !(ancestor && sticky)) {
    return "writable by other users (mode " + ModeText(status.st_mode) + ")";
  }
  return std::string();
}

std::string ZEPLevelDirectoryProblem(const std::string& directory) {
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return std::string();  // the publish says why
  const uid_t me = geteuid();
  if (status.st_uid != me && status.st_uid != 0) {
    return "owned by user " + std::to_string(status.st_uid) + ", who can replace its files";
  }
  if ((status.st_mode & S_IWOTH) != 0 && (status.st_mode & S_ISVTX) == 0) {
    return "writable by every user (mode " + ModeText(status.st_mode) +
           "), who can replace its files";
  }
  return std::string();
}

bool ZEPModesAreLocal(const std::string& path) {
  struct statfs system;
  if (statfs(path.c_str(), &system) != 0) return false;
  // The file systems whose modes another machine decides.
  static const unsigned long kRemote[] = {
      0x65735546,  // FUSE (sshfs, smbnetfs, GlusterFS...)
      0x6969,      // NFS
      0x517B,      // SMB
      0xFE534D42,  // SMB2
      0xFF534D42,  // CIFS
      0x01021997,  // 9P
      0x00C36400,  // Ceph
      0x5346414F,  // AFS
      0x73757245,  // Coda
  };
  const auto type = static_cast<unsigned long>(system.f_type) & 0xFFFFFFFFul;
  for (unsigned long remote : kRemote) {
    if (type == remote) return false;
  }
  return true;
}

HRESULT ZEPReadWholeFile(const std::string& path, std::string* bytes, std::size_t maxBytes,
                         bool fresh) {
  bytes->clear();
  // O_NONBLOCK: a pipe put here opens at once instead of waiting for a
  // writer; it is then refused as no regular file.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return S_FALSE;
    return errno == ELOOP ? ZEP_E_REPOSITORY_NOT_A_FILE : ZEP_E_REPOSITORY_READ;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    close(descriptor);
    return ZEP_E_REPOSITORY_READ;
  }
  if (!S_ISREG(status.st_mode)) {
    close(descriptor);
    return ZEP_E_REPOSITORY_NOT_A_FILE;
  }
  // Refused by its size before a byte is read (a sparse file of gigabytes
  // costs nothing to make).
  if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > maxBytes) {
    close(descriptor);
    return ZEP_E_REPOSITORY_TOO_LARGE;
  }
  if (fresh) posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
  HRESULT result = S_OK;
  try {
    bytes->reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(descriptor, buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        result = ZEP_E_REPOSITORY_READ;
        break;
      }
      if (got == 0) break;
      // A file that grows while it is read is bounded all the same.
      if (static_cast<std::size_t>(got) > maxBytes - bytes->size()) {
        result = ZEP_E_REPOSITORY_TOO_LARGE;
        break;
      }
      bytes->append(buffer, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  close(descriptor);
  if (result != S_OK) bytes->clear();
  return result;
}

HRESULT ZEPReplaceFileWhole(const std::string& path, const std::string& bytes, unsigned mode,
                            long long laterThanSecond) {
  const std::string next = path + ".new";
  // A ".new" left by a writer that was killed is the caller's to replace
  // (the caller holds the lock that guards it).
  if (unlink(next.c_str()) != 0 && errno != ENOENT) {
    return ZEP_E_REPOSITORY_WRITE;
  }
  const int descriptor =
      open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (descriptor < 0) {
    return ZEPWriteFailureOfErrno(errno);
  }
  const bool written = fchmod(descriptor, mode) == 0 &&
                       WriteAll(descriptor, bytes.data(), bytes.size()) && fsync(descriptor) == 0;
  int error = errno;
  struct stat status;
  if (written && laterThanSecond != kZEPAnySecond && fstat(descriptor, &status) == 0 &&
      status.st_mtim.tv_sec <= laterThanSecond) {
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(laterThanSecond + 1), 0}};
    futimens(descriptor, times);
  }
  const bool closed = close(descriptor) == 0;
  if (written && !closed) error = errno;
  if (!written || !closed || !RenameOver(next, path)) {
    if (written && closed) error = errno;
    RemoveFile(next);
    return ZEPWriteFailureOfErrno(error);
  }
  // The new file is in place; a failed directory sync only leaves the
  // rename less durable across a power cut.
  SyncDirectory(DirectoryOf(path));
  return S_OK;
}

namespace {

// What a lock file says of its holder: S_OK with the text; S_FALSE when the
// lock is gone (its holder ended meanwhile). A lock made the way that cannot
// link may be read in the moment between its creation and its text: read
// again.
HRESULT ReadHolder(const std::string& path, std::string* text) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const HRESULT hr = ZEPReadWholeFile(path, text);
    if (hr != S_OK) return hr == S_FALSE ? S_FALSE : S_OK;
    if (!text->empty()) break;
    usleep(10 * 1000);
  }
  if (text->size() > 1024) text->resize(1024);
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  return S_OK;
}

enum class Attempt { Taken, Held, Failed };

// What a lock's texts begin with: "<lock>.<host>.". A publisher writes its
// text to "<lock>.<host>.<process>.tmp", a file of its own, before linking
// it into place (publishers on two machines of a share may have the same
// process number, never the same host).
std::string LockTextStartOf(const std::string& lockPath) {
  std::string start = lockPath;
  start += '.';
  for (char c : ZEPCurrentHostName()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_';
    start += plain ? c : '_';
  }
  start += '.';
  return start;
}

constexpr char kLockTextEnd[] = ".tmp";

// Removes the lock texts that publishers of this host left when they were
// killed before linking them (`start`: LockTextStartOf the lock): those of
// processes that no longer run. Those of other hosts cannot be judged from
// here, and a running publisher's is its own. Called by the lock's holder;
// a text that cannot be removed is left.
void RemoveStaleLockTexts(const std::string& start) {
  const std::string directory = DirectoryOf(start);
  const std::string prefix = start.substr(start.find_last_of('/') + 1);
  const std::string suffix = kLockTextEnd;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string number =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::stol(number);
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
  }
  closedir(listing);
  for (const std::string& name : stale) RemoveFile(directory + "/" + name);
}

// One attempt at the lock at `path` (`start`: LockTextStartOf it): Taken,
// Held (it exists) or Failed.
Attempt TryLock(const std::string& path, const std::string& start, const std::string& line,
                int* error) {
  // The lock appears with its text already in it: written to a file of this
  // process's own, then linked into place, which fails when the lock exists
  // (and, unlike an exclusive creation, works alike on network file
  // systems).
  std::string mine = start;
  mine += std::to_string(getpid());
  mine += kLockTextEnd;
  unlink(mine.c_str());
  int descriptor = open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (descriptor >= 0) {
    const bool written =
        fchmod(descriptor, 0644) == 0 && WriteAll(descriptor, line.data(), line.size());
    *error = errno;
    close(descriptor);
    const int linked = written ? link(mine.c_str(), path.c_str()) : -1;
    const int linkError = errno;
    if (written) *error = linkError;
    RemoveFile(mine);
    if (!written) return Attempt::Failed;
    if (linked == 0) return Attempt::Taken;
    if (linkError == EEXIST) return Attempt::Held;
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP &&
        linkError != ENOSYS && linkError != EXDEV) {
      return Attempt::Failed;
    }
    // A file system without links: an exclusive creation instead.
  }
  descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    *error = errno;
    return errno == EEXIST ? Attempt::Held : Attempt::Failed;
  }
  const bool written = WriteAll(descriptor, line.data(), line.size());
  *error = errno;
  close(descriptor);
  if (!written) {
    unlink(path.c_str());
    return Attempt::Failed;
  }
  return Attempt::Taken;
}

}  // namespace

namespace {

// One try at the lock (`start`: LockTextStartOf it): S_OK, or
// ZEP_E_LEVEL_LOCKED with what the lock file says in *text, or a write
// failure.
HRESULT TryToTakeLock(const std::string& path, const std::string& start, const std::string& line,
                      std::string* text) {
  // A lock found held may be given back before its holder can be read: then
  // it is free, and taken again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    int error = 0;
    switch (TryLock(path, start, line, &error)) {
      case Attempt::Taken:
        RemoveStaleLockTexts(start);
        return S_OK;
      case Attempt::Failed:
        return ZEPWriteFailureOfErrno(error);
      case Attempt::Held:
        break;
    }
    if (ReadHolder(path, text) == S_FALSE) continue;
    if (text->empty()) *text = "a holder it does not name";
    return ZEP_E_LEVEL_LOCKED;
  }
  *text = "holders that keep changing";
  return ZEP_E_LEVEL_LOCKED;
}

}  // namespace

HRESULT ZEPTakeLockFile(const std::string& path, const std::string& holder,
                        std::string* existingHolder, std::chrono::milliseconds wait) {
  const std::string line = holder + "\n";
  const std::string start = LockTextStartOf(path);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause(50);
  for (;;) {
    std::string text;
    const HRESULT hr = TryToTakeLock(path, start, line, &text);
    if (hr != ZEP_E_LEVEL_LOCKED) return hr;
    if (existingHolder != nullptr) *existingHolder = text;
    // Its holder is gone and will never give it back: waiting cannot help.
    if (ZEPHolderHasEnded(text)) return ZEP_E_LEVEL_LOCK_STALE;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return ZEP_E_LEVEL_LOCKED;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(1000));
  }
}

bool ZEPReleaseLockFile(const std::string& path) { return RemoveFile(path); }
