// The change notifier: one epoll descriptor for the process over
// - an eventfd, written when a repository commits or a controller is made,
// - the inotify descriptor of the repositories' directories,
// - a timer that lets a burst of file events settle before the files are
//   read (so a burst costs one read and gives one event per setting),
// - a timer that looks at the files on network file systems.
// Everything is read and delivered in ZEPDispatchSettingChanges, in the
// calling thread; nothing runs in the background.
#include "settings/ZEPSettingChangeNotifier.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingChangeNotification.h"
#include "ZEPSettingRepository.h"
#include "ZEPSysParamMap.h"
#include "ZEPSysSettingController.h"
#include "core/ZEPCallbackRegistry.h"
#include "settings/ZEPLayeredSettingRepositoryImpl.h"
#include "settings/ZEPSettingDirectoryWatch.h"

extern "C" ZEP_VN4CORE_API const char ZEPSettingChangedEvent[] = "ZEPSettingChanged";

namespace {

using Clock = std::chrono::steady_clock;

// A burst of file events (a save's journal, file and close) is read once it
// has been quiet this long, and at the latest this long after its first
// event: well within the 20 ms a change may take to be told.
constexpr std::chrono::microseconds kQuiet{3000};
constexpr std::chrono::microseconds kLongestSettle{10000};

constexpr unsigned int kDefaultPollInterval = 2000;
constexpr unsigned int kShortestPollInterval = 10;
constexpr unsigned int kLongestPollInterval = 86400000;

unsigned int PollIntervalFromEnvironment() {
  const char* text = std::getenv("ZEPSettingPollInterval");
  if (text == nullptr || *text == '\0') return kDefaultPollInterval;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || text[0] == '-' || value < kShortestPollInterval ||
      value > kLongestPollInterval) {
    return kDefaultPollInterval;
  }
  return static_cast<unsigned int>(value);
}

void ArmTimer(int timer, std::chrono::nanoseconds first, std::chrono::nanoseconds interval) {
  itimerspec spec{};
  auto split = [](std::chrono::nanoseconds span, timespec& out) {
    out.tv_sec = static_cast<time_t>(span.count() / 1000000000);
    out.tv_nsec = static_cast<long>(span.count() % 1000000000);
  };
  // A zero first expiry disarms; the shortest wait is one nanosecond.
  split(first.count() > 0 ? first : std::chrono::nanoseconds(1), spec.it_value);
  split(interval, spec.it_interval);
  ::timerfd_settime(timer, 0, &spec, nullptr);
}

void DisarmTimer(int timer) {
  itimerspec spec{};
  ::timerfd_settime(timer, 0, &spec, nullptr);
}

// Reads a counter descriptor (eventfd, timerfd) empty; true when it held
// something.
bool Drained(int fd) {
  std::uint64_t count = 0;
  bool any = false;
  while (::read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) any = true;
  return any;
}

// The layer's record version in `layers` (GetLayers), 0 when none.
long long VersionOf(const std::vector<ZEPSettingLayerStatus>& layers, int level) {
  for (const ZEPSettingLayerStatus& layer : layers) {
    if (layer.level == level) return static_cast<long long>(layer.record.version);
  }
  return 0;
}

class Notifier {
 public:
  static Notifier& The() {
    // Never destroyed: controllers with static storage may still leave
    // while the process exits.
    static Notifier* notifier = new Notifier;
    return *notifier;
  }

  bool Listening() const { return _listening.load(std::memory_order_acquire); }

  void Tell(const std::string& repositoryName, std::vector<ZEPSettingKeyChange> changes) {
    // A child made by fork() inherits the repositories that tell: what it
    // commits is not this process's, and nobody dispatches it there.
    if (changes.empty() || ::getpid() != _pid.load(std::memory_order_acquire)) return;
    {
      std::lock_guard<std::mutex> guard(_leaf);
      std::vector<ZEPSettingKeyChange>& told = _told[repositoryName];
      for (ZEPSettingKeyChange& change : changes) told.push_back(std::move(change));
    }
    Wake();
  }

  void AddController(ZEPSysSettingController* controller,
                     const std::shared_ptr<ZEPSettingRepository>& repository) {
    bool listening;
    {
      std::lock_guard<std::mutex> guard(_leaf);
      _controllers.push_back(controller);
      _controllersChanged = true;
      listening = Listening();
      if (!listening) _unmarked.push_back(repository);
    }
    if (listening) {
      MarkTelling(repository);
      Wake();
    }
  }

  // A controller leaving while another thread delivers waits until that
  // delivery ends: it may be calling the controller's callbacks. One that
  // leaves in the delivering thread (from a callback) is skipped from then
  // on.
  void RemoveController(ZEPSysSettingController* controller) {
    std::unique_lock<std::mutex> lock(_leaf);
    _controllers.erase(std::remove(_controllers.begin(), _controllers.end(), controller),
                       _controllers.end());
    _deliveryEnded.wait(lock, [&] {
      return _deliveringIn == std::thread::id() || _deliveringIn == std::this_thread::get_id();
    });
  }

  bool StillThere(ZEPSysSettingController* controller) {
    std::lock_guard<std::mutex> guard(_leaf);
    return std::find(_controllers.begin(), _controllers.end(), controller) != _controllers.end();
  }

  // A child made by fork() shares the parent's descriptors: it may not read
  // them.
  bool ForkedChild() const {
    const pid_t pid = _pid.load(std::memory_order_acquire);
    return pid != -1 && pid != ::getpid();
  }

  HRESULT Descriptor(int* descriptor) {
    if (descriptor == nullptr) return E_POINTER;
    *descriptor = -1;
    if (ForkedChild() || !Start()) return E_FAIL;
    *descriptor = _epoll;
    return S_OK;
  }

  HRESULT SetPollInterval(unsigned int milliseconds) {
    if (milliseconds < kShortestPollInterval || milliseconds > kLongestPollInterval) {
      return E_INVALIDARG;
    }
    _pollInterval.store(milliseconds);
    _pollIntervalChanged.store(true);
    if (Listening()) Wake();
    return S_OK;
  }

  unsigned int PollInterval() {
    std::call_once(_pollIntervalRead, [this] {
      if (!_pollIntervalChanged.load()) _pollInterval.store(PollIntervalFromEnvironment());
    });
    return _pollInterval.load();
  }

  HRESULT Dispatch();

 private:
  // One watched layer file of a repository.
  struct File {
    ZEPSettingLayerFile layer;
    std::size_t target = 0;        // in _watch
    std::string signature;         // what stood at the file when it was last read
    long long modifiedSecond = 0;  // ... its modification time's second
    long long readSecond = 0;      // the second (wall clock) it was last read in
    bool dirty = false;            // to be read again
    bool settling = false;         // ... once the burst of events it is in settles
  };
  struct Watched {
    std::string name;
    std::shared_ptr<ZEPSettingRepository> keep;  // holds the repository while watched
    ZEPLayeredSettingRepositoryImpl* repository = nullptr;
    std::vector<File> files;
  };

  Notifier() = default;

  // The repository's commits are told from now on.
  static void MarkTelling(const std::shared_ptr<ZEPSettingRepository>& repository) {
    if (auto* layered = dynamic_cast<ZEPLayeredSettingRepositoryImpl*>(repository.get()))
      layered->TellCommitsToNotifier();
  }

  void Wake() {
    const int fd = _wake.load(std::memory_order_acquire);
    if (fd < 0) return;
    const std::uint64_t one = 1;
    // A full counter still wakes: the write may fail, the descriptor stays
    // readable.
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
  }

  bool Start();
  void WatchNewRepositories();
  void ReadEvents(bool* pollDue);
  void Rearm();
  void ReloadDue(bool pollDue);
  void SetSettleTimer();
  void UpdatePollTimer();
  int Deliver();

  // The innermost lock: what repositories and controllers tell.
  std::mutex _leaf;
  std::map<std::string, std::vector<ZEPSettingKeyChange>> _told;
  std::vector<ZEPSysSettingController*> _controllers;
  bool _controllersChanged = false;
  // The repositories of controllers made before the notifier listened.
  std::vector<std::weak_ptr<ZEPSettingRepository>> _unmarked;
  std::thread::id _deliveringIn;  // the thread delivering now, if any
  std::condition_variable _deliveryEnded;

  std::atomic<bool> _listening{false};
  std::atomic<pid_t> _pid{-1};  // the process that listens
  std::atomic<int> _wake{-1};
  std::once_flag _pollIntervalRead;
  std::atomic<unsigned int> _pollInterval{kDefaultPollInterval};
  std::atomic<bool> _pollIntervalChanged{false};

  std::mutex _startMutex;
  std::atomic<bool> _started{false};
  bool _startFailed = false;

  // From here on: made by Start, then used by the dispatching thread only
  // (under _dispatchMutex).
  std::mutex _dispatchMutex;
  int _epoll = -1;
  int _settleTimer = -1;
  int _pollTimer = -1;
  unsigned int _pollTimerInterval = 0;
  ZEPSettingDirectoryWatch _watch;
  std::vector<Watched> _repositories;
  std::map<std::string, std::vector<ZEPSettingKeyChange>> _reloaded;
  bool _settling = false;
  Clock::time_point _settleFirst{};
  Clock::time_point _settleLast{};
};

thread_local bool tDispatching = false;

bool Notifier::Start() {
  if (_started.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> guard(_startMutex);
  if (_started.load(std::memory_order_relaxed)) return true;
  if (_startFailed) return false;
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int settle = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  const int poll = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  bool made = epoll >= 0 && wake >= 0 && settle >= 0 && poll >= 0 && _watch.Open();
  for (int fd : {wake, settle, poll, _watch.Fd()}) {
    if (!made) break;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    made = ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
  }
  if (!made) {
    // Tried once: the next call fails at once rather than leak descriptors.
    for (int fd : {epoll, wake, settle, poll})
      if (fd >= 0) ::close(fd);
    _startFailed = true;
    return false;
  }
  _epoll = epoll;
  _settleTimer = settle;
  _pollTimer = poll;
  PollInterval();
  _wake.store(wake, std::memory_order_release);
  // Listening from now on: commits are told. The repositories are watched
  // (and read again once, for what changed between their load and now) in
  // the first dispatch, which this wake-up brings.
  _pid.store(::getpid(), std::memory_order_release);
  std::vector<std::weak_ptr<ZEPSettingRepository>> unmarked;
  {
    std::lock_guard<std::mutex> leaf(_leaf);
    _listening.store(true, std::memory_order_release);
    _controllersChanged = true;
    unmarked.swap(_unmarked);
  }
  for (const std::weak_ptr<ZEPSettingRepository>& each : unmarked) {
    if (std::shared_ptr<ZEPSettingRepository> repository = each.lock()) MarkTelling(repository);
  }
  Wake();
  _started.store(true, std::memory_order_release);
  return true;
}

void Notifier::WatchNewRepositories() {
  std::set<std::string> names;
  {
    std::lock_guard<std::mutex> guard(_leaf);
    if (!_controllersChanged) return;
    _controllersChanged = false;
    for (ZEPSysSettingController* controller : _controllers)
      names.insert(controller->GetRepositoryName());
  }
  for (const std::string& name : names) {
    bool known = false;
    for (const Watched& each : _repositories) known = known || each.name == name;
    if (known) continue;
    Watched watched;
    watched.name = name;
    watched.keep = ZEPAcquireSettingRepository(name.c_str());
    watched.repository = dynamic_cast<ZEPLayeredSettingRepositoryImpl*>(watched.keep.get());
    if (watched.repository == nullptr) continue;  // a repository of no files
    for (ZEPSettingLayerFile& layer : watched.repository->LayerFiles()) {
      File file;
      file.target = _watch.Add(layer.directory, layer.fileName, layer.changeFileNames);
      file.layer = std::move(layer);
      // Read once more when watched: what changed since the repository
      // was loaded is told too.
      file.dirty = true;
      watched.files.push_back(std::move(file));
    }
    _repositories.push_back(std::move(watched));
  }
  // Armed before anything is read: a change after this is seen.
  _watch.Arm();
  UpdatePollTimer();
}

void Notifier::Rearm() {
  const std::vector<std::size_t> moved = _watch.Arm();
  for (Watched& watched : _repositories) {
    for (File& file : watched.files) {
      if (std::find(moved.begin(), moved.end(), file.target) != moved.end()) file.dirty = true;
    }
  }
  UpdatePollTimer();
}

void Notifier::UpdatePollTimer() {
  bool anyPolled = false;
  for (std::size_t i = 0; i < _watch.Size(); ++i) anyPolled = anyPolled || _watch.At(i).polled;
  const unsigned int interval = anyPolled ? PollInterval() : 0;
  if (interval == _pollTimerInterval) return;
  _pollTimerInterval = interval;
  if (interval == 0) {
    DisarmTimer(_pollTimer);
  } else {
    const std::chrono::milliseconds period(interval);
    ArmTimer(_pollTimer, period, period);
  }
}

void Notifier::ReadEvents(bool* pollDue) {
  Drained(_wake.load(std::memory_order_relaxed));
  if (_pollIntervalChanged.exchange(false)) UpdatePollTimer();
  WatchNewRepositories();
  bool rearm = false;
  const std::vector<std::size_t> changed = _watch.Drain(&rearm);
  if (rearm) Rearm();
  if (!changed.empty()) {
    const Clock::time_point now = Clock::now();
    if (!_settling) _settleFirst = now;
    _settling = true;
    _settleLast = now;
    for (Watched& watched : _repositories) {
      for (File& file : watched.files) {
        if (std::find(changed.begin(), changed.end(), file.target) != changed.end())
          file.settling = true;
      }
    }
  }
  *pollDue = Drained(_pollTimer);
  if (Drained(_settleTimer) || _settling) {
    const Clock::time_point due = std::min(_settleLast + kQuiet, _settleFirst + kLongestSettle);
    if (_settling && Clock::now() >= due) {
      _settling = false;
      for (Watched& watched : _repositories) {
        for (File& file : watched.files) {
          if (file.settling) file.dirty = true;
          file.settling = false;
        }
      }
    }
  }
  SetSettleTimer();
}

void Notifier::SetSettleTimer() {
  if (!_settling) {
    DisarmTimer(_settleTimer);
    return;
  }
  const Clock::time_point due = std::min(_settleLast + kQuiet, _settleFirst + kLongestSettle);
  ArmTimer(_settleTimer, std::chrono::duration_cast<std::chrono::nanoseconds>(due - Clock::now()),
           std::chrono::nanoseconds(0));
}

void Notifier::ReloadDue(bool pollDue) {
  for (Watched& watched : _repositories) {
    std::vector<std::size_t> ranks;
    for (File& file : watched.files) {
      const bool looked = pollDue && _watch.At(file.target).polled;
      if (!file.dirty && !looked) continue;
      const std::string path = file.layer.directory + "/" + file.layer.fileName;
      long long modified = 0;
      const std::string now = ZEPSettingDirectoryWatch::Signature(path, &modified);
      const long long second = static_cast<long long>(::time(nullptr));
      // Some network file systems keep whole seconds (sshfs) and make up
      // inode numbers: a change within the second of the file's last one
      // may stand exactly as it did. A file changed less than a second
      // before it was last read is read again until that second is past.
      const bool racy = file.modifiedSecond != 0 && file.modifiedSecond + 1 >= file.readSecond;
      if (looked && (now != file.signature || racy)) file.dirty = true;
      if (!file.dirty) continue;
      file.dirty = false;
      // Nothing stands otherwise than when it was last read: our own read
      // (which opens the file for writing, as it may roll a journal back)
      // or an event that changed nothing.
      if (now == file.signature && now != "?" && !(looked && racy)) continue;
      // Taken before the read: a change made while it reads is seen next.
      file.signature = now;
      file.modifiedSecond = modified;
      file.readSecond = second;
      ranks.push_back(file.layer.rank);
    }
    if (ranks.empty()) continue;
    std::vector<ZEPSettingKeyChange>& reloaded = _reloaded[watched.name];
    watched.repository->ReloadLayers(ranks, &reloaded);
  }
}

// Joins a repository's changes key by key, in the order they came: the
// first state before, the last after, the last cause and every cause.
struct JoinedChange {
  ZEPSettingKeyState before;
  ZEPSettingKeyState after;
  ZEPSettingChangeCause cause = ZEPSettingChangeOwnCommit;
  unsigned int causes = 0;
  int level = ZEPSettingLevelUser;
  std::size_t order = 0;  // of the last change joined
};

void BindClientData(void* event, void* data) {
  static_cast<ZEPSettingChangeEvent*>(event)->clientData = data;
}

int Notifier::Deliver() {
  std::map<std::string, std::vector<ZEPSettingKeyChange>> pending = std::move(_reloaded);
  _reloaded.clear();
  std::vector<ZEPSysSettingController*> controllers;
  {
    std::lock_guard<std::mutex> guard(_leaf);
    // Commits came before what this dispatch read from the files.
    for (auto& [name, told] : _told) {
      std::vector<ZEPSettingKeyChange>& all = pending[name];
      all.insert(all.begin(), std::make_move_iterator(told.begin()),
                 std::make_move_iterator(told.end()));
    }
    _told.clear();
    controllers = _controllers;
    _deliveringIn = std::this_thread::get_id();
  }
  struct DeliveryEnd {
    Notifier& notifier;
    ~DeliveryEnd() {
      {
        std::lock_guard<std::mutex> guard(notifier._leaf);
        notifier._deliveringIn = std::thread::id();
      }
      notifier._deliveryEnded.notify_all();
    }
  } end{*this};
  int called = 0;
  for (auto& [name, changes] : pending) {
    std::map<std::string, JoinedChange> joined;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      ZEPSettingKeyChange& change = changes[i];
      auto [it, added] = joined.try_emplace(change.key);
      if (added) it->second.before = change.before;
      it->second.after = std::move(change.after);
      it->second.cause = change.cause;
      it->second.causes |= 1u << change.cause;
      it->second.level = change.level;
      it->second.order = i;
    }
    for (auto it = joined.begin(); it != joined.end();) {
      // Changed and changed back: nothing to tell.
      if (ZEPSettingChangedParts(it->second.before, it->second.after) == 0) {
        it = joined.erase(it);
      } else {
        ++it;
      }
    }
    if (joined.empty()) continue;
    std::shared_ptr<ZEPSettingRepository> repository = ZEPAcquireSettingRepository(name.c_str());
    auto* layered = dynamic_cast<ZEPLayeredSettingRepositoryImpl*>(repository.get());
    const std::vector<ZEPSettingLayerStatus> layers =
        layered != nullptr ? layered->GetLayers() : std::vector<ZEPSettingLayerStatus>();
    for (ZEPSysSettingController* controller : controllers) {
      if (!StillThere(controller) || name != controller->GetRepositoryName()) continue;
      // The controller's settings, each with its keys; a controller with no
      // map is told of each key by its name.
      struct Setting {
        std::string name;
        std::vector<std::string> keys;
      };
      std::vector<Setting> settings;
      const ZEPSysParamMap* maps = controller->GetParamMapList();
      for (const ZEPSysParamMap* map = maps; map != nullptr; map = map->GetNext()) {
        if (map->GetSettingName() == nullptr) continue;
        Setting setting{map->GetSettingName(), {}};
        for (char** key = map->GetKeys(); key != nullptr && *key != nullptr; ++key)
          setting.keys.emplace_back(*key);
        if (!setting.keys.empty()) settings.push_back(std::move(setting));
      }
      if (maps == nullptr) {
        for (const auto& [key, change] : joined) settings.push_back({key, {key}});
      }
      for (const Setting& setting : settings) {
        ZEPSettingChangeEvent event{};
        const JoinedChange* last = nullptr;
        for (const std::string& key : setting.keys) {
          auto found = joined.find(key);
          if (found == joined.end()) continue;
          event.changed |= ZEPSettingChangedParts(found->second.before, found->second.after);
          event.causes |= found->second.causes;
          if (last == nullptr || found->second.order > last->order) last = &found->second;
        }
        if (last == nullptr) continue;
        // The setting is described by its first key, as GetInfo describes it.
        auto first = joined.find(setting.keys.front());
        if (first != joined.end()) {
          event.before = ZEPSettingChangeStateOf(first->second.before);
          event.after = ZEPSettingChangeStateOf(first->second.after);
        } else if (layered != nullptr) {
          event.before = event.after =
              ZEPSettingChangeStateOf(layered->StateOf(setting.keys.front()));
        }
        event.repository = name.c_str();
        event.setting = setting.name.c_str();
        event.cause = last->cause;
        event.level = last->level;
        event.version = VersionOf(layers, last->level);
        called += zepcore::Publish(controller, ZEPSettingChangedEvent, &event, BindClientData);
        // A callback may have destroyed the controller: no more of its
        // settings then.
        if (!StillThere(controller)) break;
      }
    }
  }
  return called;
}

HRESULT Notifier::Dispatch() {
  if (tDispatching) return S_FALSE;
  if (ForkedChild() || !Start()) return E_FAIL;
  std::unique_lock<std::mutex> dispatching(_dispatchMutex, std::try_to_lock);
  if (!dispatching.owns_lock()) return S_FALSE;  // that dispatch delivers
  tDispatching = true;
  struct Done {
    ~Done() { tDispatching = false; }
  } done;
  bool pollDue = false;
  ReadEvents(&pollDue);
  ReloadDue(pollDue);
  return Deliver() > 0 ? S_OK : S_FALSE;
}

}  // namespace

void ZEPSettingChangeNotifierTell(const std::string& repositoryName,
                                  std::vector<ZEPSettingKeyChange> changes) {
  Notifier::The().Tell(repositoryName, std::move(changes));
}

void ZEPSettingChangeNotifierAddController(
    ZEPSysSettingController* controller, const std::shared_ptr<ZEPSettingRepository>& repository) {
  Notifier::The().AddController(controller, repository);
}

void ZEPSettingChangeNotifierRemoveController(ZEPSysSettingController* controller) {
  Notifier::The().RemoveController(controller);
}

HRESULT ZEPSettingChangeDescriptor(int* descriptor) {
  return Notifier::The().Descriptor(descriptor);
}

HRESULT ZEPDispatchSettingChanges(void) { return Notifier::The().Dispatch(); }

HRESULT ZEPSetSettingPollInterval(unsigned int milliseconds) {
  return Notifier::The().SetPollInterval(milliseconds);
}

unsigned int ZEPSettingPollInterval(void) { return Notifier::The().PollInterval(); }
