/*
 * Waits on inotify and a signal descriptor in one poll loop, and turns bursts of file events into
 * single reads of the settings by a child process. The watcher says whether events matter and when
 * its watches must be set again; the loop then waits for quiet, compares file signatures and asks
 * for a fresh read. Each read replaces the state kept in memory, and the differences are printed.
 * Signals must be blocked and watches armed before the first read, so that neither an ending nor a
 * change slips in between.
 */
#include "Watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ComponentLoader.h"
#include "SettingInfoText.h"
#include "SettingReport.h"
#include "ZEPSettingInfo.h"
#include "ZEPSettingStorage.h"

// Handed to the child unchanged, so that it reads the settings with the same variables as this
// process.
extern char** environ;

namespace zepprtadmin {
namespace {

constexpr const char* kPrefix = "zepprtadmin: ";
// How long the events must be quiet before the new state is read, and the
// longest a burst of events may put that off.
constexpr std::chrono::milliseconds kQuiet{100};
constexpr std::chrono::milliseconds kLongestDelay{1000};

using Clock = std::chrono::steady_clock;

// Owns one file descriptor and closes it when destroyed; -1 means none. Copying is deleted because
// two owners would close the same number twice, and by then the number may belong to another open
// file.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : _fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(); }
  int Get() const { return _fd; }
  void Reset(int fd = -1) {
    if (_fd >= 0) ::close(_fd);
    _fd = fd;
  }

 private:
  int _fd;
};

// One directory the repository's file may be in, and the watch on it (or,
// while it does not exist, on its nearest existing parent).
struct Target {
  std::string directory;
  std::string fileName;  // "Printers.zepsettings"
  // Stays -1 until Arm succeeds for this target. inotify returns the same number for the same
  // directory, so several targets may share one watch.
  int watch = -1;
  std::string watched;  // the directory the watch is on
  // While true, any event in the watched directory counts, not only those that name the file.
  bool onParent = false;
};

// Goes one step up: "/srv/site" gives "/srv", then "/", and "site" gives ".". Both "/" and "."
// give themselves back, which is why the climb in Arm has to stop at them.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file written in place is reported when its writer closes it, and one renamed into place by
// IN_MOVED_TO. The two SELF events tell that the watched directory itself was removed or moved, so
// that its path must be looked up again.
constexpr std::uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                     IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;

// Keeps the inotify instance and its targets together. Start comes first; after that Drain is
// called when Fd is readable, and Arm again whenever Drain sets rearm.
class Watcher {
 public:
  bool Start(std::vector<Target> targets, std::string& error) {
    _targets = std::move(targets);
    // Non-blocking, because Drain reads until the queue is empty and would otherwise hang on its
    // last read. Close-on-exec keeps the descriptor out of the reading child.
    _inotify.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (_inotify.Get() < 0) {
      error = std::string("cannot watch the settings: inotify: ") + std::strerror(errno);
      return false;
    }
    return Arm(error);
  }

  // Watches each target's directory, or its nearest existing parent. A
  // watch that is still on the right directory is kept (removing it would
  // only bring an IN_IGNORED event).
  bool Arm(std::string& error) {
    for (Target& target : _targets) {
      std::string directory = target.directory;
      bool onParent = false;
      struct stat status {};
      // A plain file in the directory's place is climbed past as well. With only /srv present,
      // /srv/site/a is tried, then /srv/site, then /srv, which is watched with onParent set.
      while (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        if (directory == "/" || directory == ".") break;
        directory = ParentOf(directory);
        onParent = true;
      }
      // Adding a directory that is already watched returns its existing number, so calling Arm
      // again costs nothing and creates no second watch. IN_ONLYDIR makes the call fail if the
      // path stopped being a directory after the stat.
      const int watch =
          ::inotify_add_watch(_inotify.Get(), directory.c_str(), kWatchMask | IN_ONLYDIR);
      if (watch < 0) {
        error = "cannot watch " + directory + ": " + std::strerror(errno);
        return false;
      }
      // The old watch is dropped only when no other target needs it. If two targets share watch 1
      // on a parent and the first moves to watch 2, watch 1 stays until the second moves too.
      if (target.watch >= 0 && target.watch != watch && !WatchedByOther(target, target.watch))
        ::inotify_rm_watch(_inotify.Get(), target.watch);
      target.watch = watch;
      target.watched = directory;
      target.onParent = onParent;
    }
    return true;
  }

  int Fd() const { return _inotify.Get(); }

  // Compares addresses to leave out the target itself, so self must be an element of _targets and
  // not a copy.
  bool WatchedByOther(const Target& self, int watch) const {
    for (const Target& target : _targets)
      if (&target != &self && target.watch == watch) return true;
    return false;
  }

  bool Current(int watch) const {
    for (const Target& target : _targets)
      if (target.watch == watch) return true;
    return false;
  }

  // Reads the pending events. Returns whether any is about the settings;
  // `rearm` is set when a watched directory came, went or moved.
  bool Drain(bool& rearm) {
    // Aligned for the event header that is read in place. The size matters too: read fails when
    // the buffer cannot hold the next event with its name.
    alignas(inotify_event) char buffer[16384];
    bool relevant = false;
    while (true) {
      const ssize_t got = ::read(_inotify.Get(), buffer, sizeof buffer);
      // An emptied queue ends here with EAGAIN, the usual way out of the loop.
      if (got <= 0) break;
      for (char* p = buffer; p < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        // len counts the name with its padding, so this lands on the next header; event still
        // points to the current one.
        p += sizeof(inotify_event) + event->len;
        // The kernel dropped events, and nobody can tell which. Both flags are set as if the files
        // and the directories had all changed.
        if (event->mask & IN_Q_OVERFLOW) {
          rearm = true;
          relevant = true;
          continue;
        }
        // A watch removed here says so too: only one still in use matters.
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
          // The watch of a moved directory follows it to its new place, so the target's own path
          // has to be resolved again.
          if (Current(event->wd)) {
            rearm = true;
            relevant = true;
          }
          continue;
        }
        const std::string name = event->len > 0 ? std::string(event->name) : std::string();
        for (const Target& target : _targets) {
          // The search goes on after a match, since targets that wait on the same parent share one
          // number.
          if (target.watch != event->wd) continue;
          if (target.onParent) {
            // Something appeared on the way to the directory.
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) rearm = true;
            // Even an unrelated file in the parent counts here; the signature comparison later
            // drops such false alarms. For a missing /srv/a/b, the creation of a moves the watch
            // to /srv/a, and that of b moves it on to the directory itself.
            relevant = true;
          } else if (name.rfind(target.fileName, 0) == 0 ||
                     (event->mask & (IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) &&
                      name.empty())) {
            // The name only has to begin with fileName, so Printers.zepsettings-journal counts as
            // well as the file itself.
            relevant = true;
          }
        }
      }
    }
    return relevant;
  }

  // What the targets' files are now: when it did not change, neither did
  // the settings.
  std::string Signature() const {
    std::string signature;
    for (const Target& target : _targets) {
      struct stat status {};
      const std::string file = target.directory + "/" + target.fileName;
      if (::stat(file.c_str(), &status) != 0) {
        // Keeps the place of a file that cannot be found, so its appearance or removal changes the
        // string.
        signature += "-;";
        continue;
      }
      // The inode shows a file replaced by a rename even when size and times agree, and ctime
      // shows a change whose mtime was set back afterwards.
      signature += std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
                   std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) +
                   "." + std::to_string(status.st_mtim.tv_nsec) + ":" +
                   std::to_string(status.st_ctim.tv_sec) + "." +
                   std::to_string(status.st_ctim.tv_nsec) + ";";
    }
    return signature;
  }

 private:
  Descriptor _inotify;
  std::vector<Target> _targets;
};

// One run of the tool reading the settings.
struct ChildRun {
  bool signalled = false;  // SIGINT or SIGTERM came meanwhile
  bool started = false;
  // The exit status, or -1 when the child never started or was ended by a signal.
  int status = -1;
  std::string out;
  std::string err;
};

// Collects both outputs of the child while also listening on signals, the descriptor that delivers
// SIGINT and SIGTERM. A child that was started is waited for before the return, also after a
// signal, so that no zombie is left.
ChildRun ReadStateInChild(const SelfInvocation& self, int signals) {
  ChildRun run;
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps these four descriptors out of the child; the copies made by dup2 as 1 and
  // 2 do not carry the flag and stay open there.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return run;
  }
  std::vector<std::string> arguments = {"zepprtadmin"};
  if (!self.componentPath.empty()) arguments.push_back("--component=" + self.componentPath);
  arguments.insert(arguments.end(), {"show", "--json"});
  std::vector<char*> argv;
  // The pointers lead into the strings of arguments, which must not change until the spawn is
  // done.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child takes the signals as a program does, not blocked as here.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  // Both the mask and ignored signals survive an exec. Without these two settings the SIGTERM sent
  // below could stay blocked in the child, and waitpid would wait until it ended by itself.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, self.executable.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent's write ends are closed by now, for the reads below see the end of the output only
  // when no writer is left.
  if (spawned != 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // posix_spawn returns the error number itself, so errno is not used.
    run.err = std::string("cannot run ") + self.executable + ": " + std::strerror(spawned);
    return run;
  }
  run.started = true;
  Descriptor out(outPipe[0]);
  Descriptor err(errPipe[0]);
  bool outOpen = true;
  bool errOpen = true;
  char buffer[65536];
  // Both pipes are served together: reading one to its end first could block for good once the
  // child had filled the other.
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out.Get(), POLLIN, 0}, {err.Get(), POLLIN, 0}, {signals, POLLIN, 0}};
    // poll skips a negative descriptor. A finished pipe left in the set would report its hang-up
    // on each round and keep the loop spinning.
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents & POLLIN) {
      run.signalled = true;
      ::kill(pid, SIGTERM);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // revents is tested as a whole because a hang-up may come without POLLIN; the read then
      // returns 0 and closes that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal gives -1, so its partial output is never taken for a good state.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A setting's JSON (from show --json) back as a report, to describe it.
SettingReport ReportFromJson(SettingId setting, const Json& json) {
  SettingReport report;
  report.setting = setting;
  if (json.contains("error")) {
    report.failed = true;
    // The code is read as hexadecimal and unsigned, since a failure such as 80004005 has its top
    // bit set and would not fit a signed 32-bit number.
    report.result =
        static_cast<HRESULT>(std::stoul(json["error"]["code"].get<std::string>(), nullptr, 16));
    return report;
  }
  report.stored = !json.value("stored", false)       ? SettingReport::Stored::None
                  : json.value("storedEmpty", false) ? SettingReport::Stored::Empty
                                                     : SettingReport::Stored::Value;
  report.isDefault = json.value("isDefault", false);
  // A report without an error must hold this key, if only as null: on a const Json the lookup does
  // not check for a missing one.
  const Json& value = json["value"];
  report.hasValue = !value.is_null();
  if (value.is_string()) report.path = value.get<std::string>();
  if (value.is_array()) {
    for (const Json& entry : value) {
      if (setting == SettingId::PrinterDirectories) {
        report.directories.push_back(
            {entry["path"].get<std::string>(), entry["state"].get<std::string>()});
      } else {
        report.groups.push_back(
            {entry["name"].get<std::string>(), entry["printers"].get<std::string>()});
      }
    }
  }
  return report;
}

// "administration level 0 (/srv/site/Printers.zepsettings, version 3)".
std::string OriginFromJson(const Json& json) {
  if (!json.contains("origin")) return "unknown";
  const Json& origin = json["origin"];
  const std::string kind = origin.value("kind", "");
  if (kind == "default") return "default";
  std::string text = kind == "user" ? DescribeLevel(ZEPSettingLevelUser)
                                    : DescribeLevel(origin["level"].get<int>());
  // Collects the parts that are present, with separators only between them. A copy with no file
  // name and version 3 gives "(a copy, version 3)", and with no part at all the brackets are left
  // out too.
  std::string source;
  if (origin["fromCopy"].get<bool>()) source = "a copy";
  if (origin["file"].is_string())
    source += (source.empty() ? "" : " ") + origin["file"].get<std::string>();
  if (origin["version"].is_number()) {
    source += (source.empty() ? "" : ", ") + std::string("version ") +
              std::to_string(origin["version"].get<long long>());
  }
  return source.empty() ? text : text + " (" + source + ")";
}

// "locked by administration level 0", "unlocked"; empty when the report
// has no lock (it could not be read).
std::string LockStateFromJson(const Json& json) {
  if (!json.contains("lock")) return "";
  const Json& lock = json["lock"];
  if (!lock["locked"].get<bool>()) return "unlocked";
  return "locked by " + (lock["kind"] == "user" ? DescribeLevel(ZEPSettingLevelUser)
                                                : DescribeLevel(lock["level"].get<int>()));
}

// The parts of a report that differ between two states, as the JSON line
// names them: "value" (what it reads as, stored or default, or an error),
// "origin" (the layer it comes from), "lock" (whether and by which layer).
Json ChangedParts(const Json& before, const Json& after) {
  const Json old = ReportChangeKey(before);
  const Json now = ReportChangeKey(after);
  auto part = [](const Json& key, const char* name) {
    // An absent field reads as null, so a field missing on one side and null on the other is no
    // change.
    return key.contains(name) ? key[name] : Json();
  };
  Json changed = Json::array();
  bool value = false;
  for (const char* field : {"error", "value", "stored", "storedEmpty", "isDefault"})
    value = value || part(old, field) != part(now, field);
  if (value) changed.push_back("value");
  if (part(old, "origin") != part(now, "origin")) changed.push_back("origin");
  if (part(old, "lock") != part(now, "lock")) changed.push_back("lock");
  return changed;
}

// Keeps what one read must know of the last: the settings, the warnings and the failure text. The
// request and the invocation are held by reference and must outlive it, and so must the signal
// descriptor.
class WatchLoop {
 public:
  WatchLoop(const Request& request, CommandStreams streams, const SelfInvocation& self, int signals)
      : _request(request), _streams(streams), _self(self), _signals(signals) {}

  // Reads the state now. False when a signal came meanwhile.
  bool Refresh() {
    ChildRun run = ReadStateInChild(_self, _signals);
    if (run.signalled) return false;
    Json document;
    bool parsed = false;
    if (run.status == 0) {
      // With exceptions turned off, broken JSON gives a discarded value, which the next line
      // treats as a failed read.
      document = Json::parse(run.out, nullptr, false);
      parsed = !document.is_discarded() && document.is_object() && document.contains("settings");
    }
    if (!parsed) {
      // Said once for each new failure, and the last good state kept.
      std::string message = run.err;
      while (!message.empty() && message.back() == '\n') message.pop_back();
      if (message.empty())
        message = "the reading run ended with status " + std::to_string(run.status);
      if (message != _lastFailure) {
        _streams.err << kPrefix << "cannot read the settings now:\n" << message << '\n';
        _streams.err.flush();
      }
      _lastFailure = message;
      // True means only that no signal came: the watch goes on after a failed read.
      return true;
    }
    // After a good read the same failure is news again and will be printed.
    _lastFailure.clear();
    std::set<std::string> warnings;
    // The set drops duplicates, and a missing list reads as null and adds nothing.
    for (const Json& warning : document["warnings"]) warnings.insert(warning.get<std::string>());
    for (const std::string& warning : warnings) {
      if (_warnings.count(warning) == 0) _streams.err << kPrefix << "warning: " << warning << '\n';
    }
    // Replaced, not merged, so a warning that goes away and later comes back is printed again.
    _warnings = std::move(warnings);
    _streams.err.flush();
    // The first good read only sets the baseline and prints no changes.
    if (_state.is_object()) Compare(document["settings"]);
    _state = document["settings"];
    return true;
  }

 private:
  bool Wanted(SettingId setting) const {
    return _request.settings.empty() ||
           std::find(_request.settings.begin(), _request.settings.end(), setting) !=
               _request.settings.end();
  }

  void Compare(const Json& settings) {
    for (const SettingId setting : kAllSettings) {
      if (!Wanted(setting)) continue;
      const char* name = SettingName(setting);
      const Json before = _state.contains(name) ? _state[name] : Json();
      const Json after = settings.contains(name) ? settings[name] : Json();
      // The keys decide, not the whole reports: a difference that ReportChangeKey leaves out
      // prints nothing, though the JSON line carries both reports in full.
      if (ReportChangeKey(before) == ReportChangeKey(after)) continue;
      if (_request.json) {
        Json line;
        line["setting"] = name;
        line["changed"] = ChangedParts(before, after);
        line["old"] = before;
        line["new"] = after;
        _streams.out << DumpJson(line, -1) << '\n';
        continue;
      }
      // The value's change, or the value once when only its origin or its
      // lock changed; then where it comes from; then the lock, its change
      // when it changed.
      const std::string oldValue = DescribeReportValueInline(ReportFromJson(setting, before));
      const std::string newValue = DescribeReportValueInline(ReportFromJson(setting, after));
      _streams.out << name << ": "
                   << (oldValue == newValue ? newValue + " (unchanged)"
                                            : oldValue + " -> " + newValue)
                   << ", from " << OriginFromJson(after);
      const std::string oldLock = LockStateFromJson(before);
      const std::string newLock = LockStateFromJson(after);
      // A lock that changed shows both sides, as in "lock: unlocked -> locked by administration
      // level 0". An unchanged lock shows only its present state, an unlocked setting shows
      // nothing, and when the old lock is unknown no change is claimed.
      if (!oldLock.empty() && oldLock != newLock && !newLock.empty())
        _streams.out << ", lock: " << oldLock << " -> " << newLock;
      else if (newLock != "unlocked" && !newLock.empty())
        _streams.out << ", " << newLock;
      _streams.out << '\n';
    }
    // Flushed after each comparison, so that a program reading through a pipe gets the lines as
    // they happen.
    _streams.out.flush();
  }

  const Request& _request;
  CommandStreams _streams;
  const SelfInvocation& _self;
  int _signals;
  Json _state;
  std::set<std::string> _warnings;
  std::string _lastFailure;
};

// The same set serves for blocking and for the descriptor. They must agree: a signal that is not
// blocked takes its normal effect instead of waiting to be read.
sigset_t EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  return ending;
}

}  // namespace

bool BlockEndingSignals() {
  const sigset_t ending = EndingSignals();
  return ::sigprocmask(SIG_BLOCK, &ending, nullptr) == 0;
}

int RunWatch(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams,
             const SelfInvocation& self) {
  // The directories of every layer: the user's (in user mode) and each
  // level's, where the repository's file is written or renamed into place.
  std::vector<Target> targets;
  std::string watched;
  for (const ZEPSettingLayerStatus& layer : settings.Layers()) {
    if (layer.directory.empty()) continue;
    const std::string file = ZEPSQLiteSettingFilePath(layer.directory, kRepositoryName);
    const std::size_t slash = file.find_last_of('/');
    Target target;
    target.directory = layer.directory;
    target.fileName = slash == std::string::npos ? file : file.substr(slash + 1);
    targets.push_back(std::move(target));
    watched += (watched.empty() ? "" : ", ") + layer.directory;
  }
  if (targets.empty()) {
    streams.err << kPrefix << "there is no settings directory to watch: give --settings-dir DIR "
                << "or set ZEPUserSettingPath\n";
    return kExitFailure;
  }

  // SIGINT and SIGTERM arrive through a descriptor, read with the others.
  const sigset_t ending = EndingSignals();
  sigset_t previous;
  if (::sigprocmask(SIG_BLOCK, &ending, &previous) != 0) {
    streams.err << kPrefix << "cannot block SIGINT and SIGTERM: " << std::strerror(errno) << '\n';
    return kExitFailure;
  }
  // Puts the earlier mask back on each way out. The loop polls the signal without reading it, so
  // it is still pending then; when BlockEndingSignals was called first, the earlier mask blocks it
  // too, and the process can return its own exit status.
  struct Unblock {
    sigset_t* mask;
    ~Unblock() { ::sigprocmask(SIG_SETMASK, mask, nullptr); }
  } unblock{&previous};
  Descriptor signals(::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK));
  if (signals.Get() < 0) {
    streams.err << kPrefix << "cannot take SIGINT and SIGTERM: " << std::strerror(errno) << '\n';
    return kExitFailure;
  }

  Watcher watcher;
  std::string error;
  if (!watcher.Start(std::move(targets), error)) {
    streams.err << kPrefix << error << '\n';
    return kExitFailure;
  }
  WatchLoop loop(request, streams, self, signals.Get());
  // Armed first, then read: a change after this is seen.
  std::string signature = watcher.Signature();
  if (!loop.Refresh()) return kExitSuccess;
  streams.err << kPrefix << "watching " << watched << " (SIGINT or SIGTERM ends)\n";
  streams.err.flush();

  bool pending = false;
  Clock::time_point first{};
  Clock::time_point last{};
  while (true) {
    int timeout = -1;
    if (pending) {
      // Events at 0, 90 and 180 ms make the read due at 280 ms. A steady stream moves last along,
      // but the due time stays at 1000 ms after the first event.
      const Clock::time_point due = std::min(last + kQuiet, first + kLongestDelay);
      // An overdue time would be negative, which poll takes as waiting without end, so it is
      // raised to 0.
      timeout = static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count()));
    }
    pollfd fds[2] = {{watcher.Fd(), POLLIN, 0}, {signals.Get(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    // After EINTR revents is still zero, so no branch below applies and the loop starts over.
    if (ready < 0 && errno != EINTR) {
      streams.err << kPrefix << "cannot wait for changes: " << std::strerror(errno) << '\n';
      return kExitFailure;
    }
    if (fds[1].revents & POLLIN) return kExitSuccess;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      bool rearm = false;
      if (watcher.Drain(rearm)) {
        // Only the first event of a burst sets this; moving it along would take away the upper
        // limit of the delay.
        if (!pending) first = Clock::now();
        pending = true;
        last = Clock::now();
      }
      if (rearm && !watcher.Arm(error)) {
        streams.err << kPrefix << error << '\n';
        return kExitFailure;
      }
      continue;
    }
    if (ready == 0 && pending) {
      pending = false;
      // Taken before the read, as at the start: a file that changes while the child runs differs
      // from this signature, and its event brings another read.
      const std::string now = watcher.Signature();
      if (now == signature) continue;
      signature = now;
      if (!loop.Refresh()) return kExitSuccess;
    }
  }
}

}  // namespace zepprtadmin
