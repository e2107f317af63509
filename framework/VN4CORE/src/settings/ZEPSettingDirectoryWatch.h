// Watching the directories of repository files with inotify: each directory,
// or while it does not exist, its nearest existing parent (so that it is seen
// when it is made); which files may have changed; and what a file is now
// (its identity, size and times), for the files that a network file system
// changes without an inotify event and that are looked at instead.
#ifndef ZEPSettingDirectoryWatch_h
#define ZEPSettingDirectoryWatch_h

#include <cstddef>
#include <string>
#include <vector>

class ZEPSettingDirectoryWatch {
 public:
  // One file to watch in its directory.
  struct Target {
    std::string directory;
    std::string fileName;
    // Files beside it whose coming and going change how it reads (a
    // journal, a log).
    std::vector<std::string> changeFileNames;
    // Set by Arm: the directory the watch is on (the target's, or the
    // nearest existing parent), whether it is a parent, and whether that
    // directory is on a network file system (or could not be watched), so
    // that the file must be looked at.
    std::string watched;
    bool onParent = false;
    bool polled = false;
    int watch = -1;
  };

  ZEPSettingDirectoryWatch();
  ~ZEPSettingDirectoryWatch();
  ZEPSettingDirectoryWatch(const ZEPSettingDirectoryWatch&) = delete;
  ZEPSettingDirectoryWatch& operator=(const ZEPSettingDirectoryWatch&) = delete;

  // Makes the inotify descriptor (non-blocking, close-on-exec). False when
  // the system refuses one; errno tells why.
  bool Open();
  int Fd() const { return _inotify; }

  // Adds a target; answers its index.
  std::size_t Add(std::string directory, std::string fileName,
                  std::vector<std::string> changeFileNames);
  std::size_t Size() const { return _targets.size(); }
  const Target& At(std::size_t index) const { return _targets[index]; }

  // Puts each target's watch on its directory, or on its nearest existing
  // parent. Answers the indexes of the targets whose watched directory
  // changed (their file may have come or gone with it).
  std::vector<std::size_t> Arm();

  // Reads every pending event. Answers the indexes of the targets whose file
  // may have changed (written and closed, renamed into or out of place,
  // removed, its mode changed, one of its change files come, gone or
  // written); sets *rearm when a watched directory came, went, moved or was
  // unmounted, or events were lost (then every target is answered).
  std::vector<std::size_t> Drain(bool* rearm);

  // What stands at the file now: device, inode, size, modification and
  // change times; "-" when nothing does, "?" when it cannot be looked at.
  // *modifiedSecond (when not null) receives the second of its last
  // modification (0 when there is no file).
  static std::string Signature(const std::string& path, long long* modifiedSecond = nullptr);
  // Whether `path` is on a file system that other machines change without
  // an inotify event here (NFS, SMB, FUSE, AFS, Ceph, 9P and others).
  static bool OnNetworkFileSystem(const std::string& path);

 private:
  bool WatchedByOther(std::size_t self, int watch) const;
  int _inotify = -1;
  std::vector<Target> _targets;
};

#endif
