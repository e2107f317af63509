#include "settings/ZEPSettingDirectoryWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <set>

namespace {

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Every event that may mean the file changed, or the directory came or went.
// IN_CLOSE_WRITE and not IN_MODIFY: a save is whole when its writer closes
// the file (or removes the journal, for a writer that keeps it open).
constexpr std::uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                     IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB |
                                     IN_ONLYDIR;

}  // namespace

ZEPSettingDirectoryWatch::ZEPSettingDirectoryWatch() = default;

ZEPSettingDirectoryWatch::~ZEPSettingDirectoryWatch() {
  if (_inotify >= 0) ::close(_inotify);
}

bool ZEPSettingDirectoryWatch::Open() {
  if (_inotify >= 0) return true;
  _inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return _inotify >= 0;
}

std::size_t ZEPSettingDirectoryWatch::Add(std::string directory, std::string fileName,
                                          std::vector<std::string> changeFileNames) {
  Target target;
  target.directory = std::move(directory);
  target.fileName = std::move(fileName);
  target.changeFileNames = std::move(changeFileNames);
  _targets.push_back(std::move(target));
  return _targets.size() - 1;
}

bool ZEPSettingDirectoryWatch::WatchedByOther(std::size_t self, int watch) const {
  for (std::size_t i = 0; i < _targets.size(); ++i)
    if (i != self && _targets[i].watch == watch) return true;
  return false;
}

std::vector<std::size_t> ZEPSettingDirectoryWatch::Arm() {
  std::vector<std::size_t> moved;
  for (std::size_t i = 0; i < _targets.size(); ++i) {
    Target& target = _targets[i];
    std::string directory = target.directory.empty() ? std::string(".") : target.directory;
    bool onParent = false;
    struct stat status {};
    while (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      if (directory == "/" || directory == ".") break;
      directory = ParentOf(directory);
      onParent = true;
    }
    // The same directory is watched once by inotify, whoever asks: adding it
    // again answers the same watch, which is kept (removing it would only
    // bring an IN_IGNORED event).
    const int watch =
        _inotify >= 0 ? ::inotify_add_watch(_inotify, directory.c_str(), kWatchMask) : -1;
    if (target.watch >= 0 && target.watch != watch && !WatchedByOther(i, target.watch)) {
      ::inotify_rm_watch(_inotify, target.watch);
    }
    if (directory != target.watched || onParent != target.onParent) moved.push_back(i);
    target.watch = watch;
    target.watched = directory;
    target.onParent = onParent;
    // A directory that cannot be watched (the user's limit of watches
    // reached) is looked at as a share's is.
    target.polled = watch < 0 || OnNetworkFileSystem(directory);
  }
  return moved;
}

std::vector<std::size_t> ZEPSettingDirectoryWatch::Drain(bool* rearm) {
  std::set<std::size_t> changed;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(_inotify, buffer, sizeof buffer);
    if (got <= 0) break;
    for (char* p = buffer; p < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      p += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were lost: anything may have changed.
        *rearm = true;
        for (std::size_t i = 0; i < _targets.size(); ++i) changed.insert(i);
        continue;
      }
      const std::string name = event->len > 0 ? std::string(event->name) : std::string();
      for (std::size_t i = 0; i < _targets.size(); ++i) {
        const Target& target = _targets[i];
        if (target.watch != event->wd) continue;
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
          // The watched directory went, moved or its file system went away.
          *rearm = true;
          changed.insert(i);
        } else if (target.onParent) {
          // Something appeared on the way to the directory, or went.
          if (event->mask & (IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM)) *rearm = true;
        } else if (name == target.fileName) {
          if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB))
            changed.insert(i);
        } else if (std::find(target.changeFileNames.begin(), target.changeFileNames.end(), name) !=
                   target.changeFileNames.end()) {
          // A writer that keeps the file open commits by removing its
          // journal; a journal or log that appears or goes changes how a
          // level reads.
          if (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE))
            changed.insert(i);
        }
      }
    }
  }
  return std::vector<std::size_t>(changed.begin(), changed.end());
}

std::string ZEPSettingDirectoryWatch::Signature(const std::string& path,
                                                long long* modifiedSecond) {
  struct stat status {};
  if (modifiedSecond != nullptr) *modifiedSecond = 0;
  if (::stat(path.c_str(), &status) != 0) return errno == ENOENT ? "-" : "?";
  if (modifiedSecond != nullptr) *modifiedSecond = static_cast<long long>(status.st_mtim.tv_sec);
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
         std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec) + ":" + std::to_string(status.st_ctim.tv_sec) +
         "." + std::to_string(status.st_ctim.tv_nsec) + ":" + std::to_string(status.st_mode);
}

bool ZEPSettingDirectoryWatch::OnNetworkFileSystem(const std::string& path) {
  struct statfs status {};
  if (::statfs(path.c_str(), &status) != 0) return false;
  // The magic numbers of linux/magic.h (and of file systems it does not
  // list), as statfs answers them.
  static const std::uint32_t kNetwork[] = {
      0x6969u,      // NFS
      0x517Bu,      // SMB
      0xFF534D42u,  // CIFS
      0xFE534D42u,  // SMB2
      0x65735546u,  // FUSE (sshfs, and other user-space file systems)
      0x5346414Fu,  // AFS
      0x6B414653u,  // kAFS
      0x73757245u,  // Coda
      0x01021997u,  // 9P
      0x00C36400u,  // Ceph
      0x47504653u,  // GPFS
      0x0BD00BD0u,  // Lustre
      0x013111A8u,  // IBRIX
      0x564C,       // NCP
  };
  const auto type = static_cast<std::uint32_t>(status.f_type);
  for (std::uint32_t each : kNetwork)
    if (each == type) return true;
  return false;
}
