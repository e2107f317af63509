// How long a change takes to reach a program that watches the settings,
// against inotifywait (inotify-tools) watching the same directory in the
// same run.
//
// Each iteration saves the user's file (or publishes a level) with a
// repository of its own, as another process would, and times from the
// moment the save returns (its last step closes the file, or renames the
// new level over the old one) until:
// - BM_CallbackAfterUserFileSave, BM_CallbackAfterLevelPublish: the callback
//   of a subscriber on a controller over the watched repository, in a
//   thread that polls the notification's descriptor and dispatches, as a
//   main loop does (the repository has read the file and taken it up);
// - BM_InotifywaitAfterUserFileSave, BM_InotifywaitAfterLevelPublish (the
//   floor): the line `inotifywait -m` prints for the same event (close of
//   the written file, or the rename) on the same directory;
// - BM_ZepprtadminWatchAfterUserFileSave: the line `zepprtadmin watch`
//   prints (it reads the component's state and compares, too);
// - BM_CallbackAfterOwnCommit, for information: this process's Commit(0)
//   to the callback (nothing is read from disk);
// - BM_DispatchWorkAfterOwnSave, for information: the dispatching thread's
//   CPU time after this process's own save (Commit(1)), against a commit
//   that saves nothing (BM_DispatchWorkAfterOwnCommit).
// Manual time: only the wait is timed, never the save; the callbacks'
// counter from_save_start_ms times from the start of the save, the bound
// from above (the rename or the commit lies between the two). The bar is
// 20 ms from the save to the callback on a local directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ZEPEventSubscriber.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingChangeNotification.h"
#include "ZEPSettingStorage.h"
#include "ZEPSysParamMap.h"
#include "ZEPSysSettingController.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPUnicodeString.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kFileName[] = "Printers.zepsettings";
char kPathName[] = "NewPrinterDirectory";
char kPathKey[] = "AddPrintersDir";
char* kPathMap[] = {kPathName, kPathKey, nullptr};
// The level publishes a setting the user does not set, so that its value
// shows.
char kDriverName[] = "DriverConfigurationPath";
char kDriverKey[] = "DriverCfgPath";
char* kDriverMap[] = {kDriverName, kDriverKey, nullptr};

class WatchedController : public ZEPSysSettingController {
 public:
  WatchedController() : ZEPSysSettingController("Printers") {
    static ZEPSysParamMap* head = nullptr;
    static ZEPSysParamMap path(&head, kPathMap);
    static ZEPSysParamMap driver(&head, kDriverMap);
    _ParamMapList = head;
  }
  long Write(const std::string& text) {
    ZEPUnicodeString value(text.c_str());
    return WriteAttr(kPathKey, &value);
  }
};

class Arrival : public ZEPEventSubscriber {
 public:
  void OnChange(ZEPBaseUnknown*, void*) {
    if (!arrived) at = Clock::now();
    arrived = true;
  }
  bool arrived = false;
  Clock::time_point at{};
};

// The scratch settings: the user's directory and one level, both local.
struct Site {
  Site()
      : scratch("zep-bench-notify"),
        user(scratch.Sub("user")),
        level(scratch.Sub("site")),
        environment({{"ZEPUserSettingPath", user},
                     {"ZEPReferenceSettingPath", level},
                     {"ZEPSettingAdministrationMode", std::nullopt},
                     {"XDG_CACHE_HOME", scratch.Sub("cache")}}) {
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(level);
    writer = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
    {
      zeptesting::ScopedEnvironment admin("ZEPSettingAdministrationMode", "1");
      publisher = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
    }
    ok = Save(*writer, "/first") && Save(*publisher, "/first", kDriverKey);
  }

  static bool Save(ZEPSettingRepository& repository, const std::string& text,
                   const char* key = kPathKey) {
    ZEPUnicodeString value(text.c_str());
    return repository.WriteString(nullptr, key, &value) == 1 &&
           repository.Commit(nullptr, 1) == S_OK;
  }

  zeptesting::TemporaryDirectory scratch;
  std::string user;
  std::string level;
  zeptesting::ScopedEnvironment environment;
  // Other writers: repositories of their own, as another process has.
  std::shared_ptr<ZEPSettingRepository> writer;
  std::shared_ptr<ZEPSettingRepository> publisher;
  bool ok = false;
};

Site& TheSite() {
  static Site* site = new Site;
  return *site;
}

// The watching side of the process: a controller, a subscriber, the
// descriptor.
struct Watcher {
  Watcher() {
    arrival = new Arrival;
    ok = ZEPSettingChangeDescriptor(&fd) == S_OK &&
         arrival->AddCallback(&controller, ZEPSettingChangedEvent,
                              static_cast<ZEPEventCallback>(&Arrival::OnChange), nullptr) == S_OK;
    // The first dispatch reads every file once.
    Drain(std::chrono::milliseconds(50));
  }
  // Dispatches until the callback came; false after two seconds.
  bool WaitForCallback() {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
    while (!arrival->arrived && Clock::now() < end) {
      pollfd ready = {fd, POLLIN, 0};
      if (::poll(&ready, 1, 100) > 0) ZEPDispatchSettingChanges();
    }
    return arrival->arrived;
  }
  void Drain(std::chrono::milliseconds span) {
    const Clock::time_point end = Clock::now() + span;
    while (Clock::now() < end) {
      pollfd ready = {fd, POLLIN, 0};
      if (::poll(&ready, 1, 5) > 0) ZEPDispatchSettingChanges();
    }
  }
  WatchedController controller;
  Arrival* arrival = nullptr;
  int fd = -1;
  bool ok = false;
};

Watcher& TheWatcher() {
  TheSite();
  static Watcher* watcher = new Watcher;
  return *watcher;
}

// A program started with its standard output on a pipe; stopped (SIGTERM,
// then waited for) at the end.
struct Child {
  Child(const std::vector<std::string>& arguments) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (std::string& each : copy) argv.push_back(each.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
      pid = -1;
      ::close(pipe[0]);
      return;
    }
    out = pipe[0];
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    if (out >= 0) ::close(out);
  }
  // Reads until a whole line came (one that is `wanted`, when not empty);
  // false after `limit`.
  bool WaitForLine(std::chrono::milliseconds limit, const std::string& wanted = "") {
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
      for (std::size_t newline = buffer.find('\n'); newline != std::string::npos;
           newline = buffer.find('\n')) {
        const std::string line = buffer.substr(0, newline);
        buffer.erase(0, newline + 1);
        if (wanted.empty() || line == wanted) return true;
      }
      pollfd ready = {out, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char bytes[4096];
      const ssize_t got = ::read(out, bytes, sizeof bytes);
      if (got <= 0) return false;
      buffer.append(bytes, static_cast<std::size_t>(got));
    }
    return false;
  }
  // Reads whatever is there, for `span`: lines from events before timing.
  void Drain(std::chrono::milliseconds span) {
    const Clock::time_point end = Clock::now() + span;
    while (Clock::now() < end) {
      pollfd ready = {out, POLLIN, 0};
      if (::poll(&ready, 1, 5) <= 0) continue;
      char bytes[4096];
      if (::read(out, bytes, sizeof bytes) <= 0) break;
    }
    buffer.clear();
  }
  pid_t pid = -1;
  int out = -1;
  std::string buffer;
};

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

void CallbackAfterSave(benchmark::State& state, bool publish) {
  Site& site = TheSite();
  Watcher& watcher = TheWatcher();
  if (!site.ok || !watcher.ok) return state.SkipWithError("cannot make the settings");
  static long round = 0;
  double sinceStart = 0;
  for (auto _ : state) {
    watcher.arrival->arrived = false;
    const Clock::time_point started = Clock::now();
    if (!Site::Save(publish ? *site.publisher : *site.writer,
                    zepbench::RoundValue("/changed", ++round), publish ? kDriverKey : kPathKey)) {
      return state.SkipWithError("the save failed");
    }
    const Clock::time_point saved = Clock::now();
    if (!watcher.WaitForCallback()) return state.SkipWithError("no callback came");
    state.SetIterationTime(Seconds(watcher.arrival->at - saved));
    sinceStart += Seconds(watcher.arrival->at - started);
  }
  // The bound from above: from the start of the save (its rename, or its
  // commit, is between the two).
  state.counters["from_save_start_ms"] =
      benchmark::Counter(sinceStart * 1000, benchmark::Counter::kAvgIterations);
}

void BM_CallbackAfterUserFileSave(benchmark::State& state) { CallbackAfterSave(state, false); }
void BM_CallbackAfterLevelPublish(benchmark::State& state) { CallbackAfterSave(state, true); }

void InotifywaitAfterSave(benchmark::State& state, bool publish) {
  Site& site = TheSite();
  if (!site.ok) return state.SkipWithError("cannot make the settings");
  // The event a reader needs: the written file closed (not its journal), or
  // the new level renamed into place.
  Child inotifywait({"inotifywait", "-m", "-q", "-e", publish ? "moved_to" : "close_write",
                     "--format", "%f", publish ? site.level : site.user});
  if (inotifywait.pid < 0) {
    return state.SkipWithError("inotifywait cannot run: install Debian's inotify-tools");
  }
  // inotifywait says nothing once it watches: a save is made until it is
  // seen, then what came is read away.
  bool watching = false;
  for (int i = 0; i < 50 && !watching; ++i) {
    Site::Save(publish ? *site.publisher : *site.writer, zepbench::RoundValue("/warm", i),
               publish ? kDriverKey : kPathKey);
    watching = inotifywait.WaitForLine(std::chrono::milliseconds(100), kFileName);
  }
  if (!watching) return state.SkipWithError("inotifywait prints nothing");
  inotifywait.Drain(std::chrono::milliseconds(50));
  static long round = 0;
  for (auto _ : state) {
    if (!Site::Save(publish ? *site.publisher : *site.writer,
                    zepbench::RoundValue("/floor", ++round), publish ? kDriverKey : kPathKey)) {
      return state.SkipWithError("the save failed");
    }
    const Clock::time_point saved = Clock::now();
    if (!inotifywait.WaitForLine(std::chrono::seconds(2), kFileName)) {
      return state.SkipWithError("inotifywait printed no line");
    }
    state.SetIterationTime(Seconds(Clock::now() - saved));
  }
}

void BM_InotifywaitAfterUserFileSave(benchmark::State& state) {
  InotifywaitAfterSave(state, false);
}
void BM_InotifywaitAfterLevelPublish(benchmark::State& state) { InotifywaitAfterSave(state, true); }

void BM_ZepprtadminWatchAfterUserFileSave(benchmark::State& state) {
  Site& site = TheSite();
  if (!site.ok) return state.SkipWithError("cannot make the settings");
  Child watch({ZEP_BENCH_ZEPPRTADMIN, "watch", "new-directory"});
  if (watch.pid < 0) return state.SkipWithError("zepprtadmin cannot run");
  // The watch prints a line once the first change after its start lands.
  bool watching = false;
  for (int i = 0; i < 50 && !watching; ++i) {
    Site::Save(*site.writer, zepbench::RoundValue("/warm-watch", i));
    watching = watch.WaitForLine(std::chrono::milliseconds(100));
  }
  if (!watching) return state.SkipWithError("zepprtadmin watch prints nothing");
  watch.Drain(std::chrono::milliseconds(50));
  static long round = 0;
  for (auto _ : state) {
    if (!Site::Save(*site.writer, zepbench::RoundValue("/watched", ++round))) {
      return state.SkipWithError("the save failed");
    }
    const Clock::time_point saved = Clock::now();
    if (!watch.WaitForLine(std::chrono::seconds(2))) {
      return state.SkipWithError("zepprtadmin watch printed no line");
    }
    state.SetIterationTime(Seconds(Clock::now() - saved));
  }
}

void BM_CallbackAfterOwnCommit(benchmark::State& state) {
  Watcher& watcher = TheWatcher();
  if (!watcher.ok) return state.SkipWithError("cannot make the settings");
  static long round = 0;
  for (auto _ : state) {
    watcher.arrival->arrived = false;
    watcher.controller.Write(zepbench::RoundValue("/own", ++round));
    watcher.controller.Commit(0);
    const Clock::time_point committed = Clock::now();
    if (!watcher.WaitForCallback()) return state.SkipWithError("no callback came");
    state.SetIterationTime(Seconds(watcher.arrival->at - committed));
  }
}

// The thread's CPU time, in seconds.
double ThreadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// This process's own save, for information: the CPU time the dispatches
// spend once the save was told (its callback came), until its own change of
// the user's directory has been looked at and the descriptor is quiet, with
// the user's file holding range(0) more keys. The floor is the same after a
// commit that saves nothing (no file changes). The save's own change needs
// no read of the file: what it left is known from its stamp.
void DispatchWorkAfterOwnChange(benchmark::State& state, bool save) {
  Site& site = TheSite();
  Watcher& watcher = TheWatcher();
  if (!site.ok || !watcher.ok) return state.SkipWithError("cannot make the settings");
  // The user's file holds the keys, written once per size by another
  // writer and taken up by the watcher.
  static long filled = 0;
  const long keys = state.range(0);
  for (; filled < keys; ++filled) {
    ZEPUnicodeString value(zepbench::RoundValue("/bulk", filled).c_str());
    site.writer->WriteString(nullptr, ("Bulk" + std::to_string(filled)).c_str(), &value);
  }
  site.writer->Commit(nullptr, 1);
  watcher.Drain(std::chrono::milliseconds(100));
  static long round = 0;
  for (auto _ : state) {
    watcher.arrival->arrived = false;
    watcher.controller.Write(zepbench::RoundValue("/own-save", ++round));
    if (watcher.controller.Commit(save ? 1 : 0) != S_OK) {
      return state.SkipWithError("the commit failed");
    }
    if (!watcher.WaitForCallback()) return state.SkipWithError("no callback came");
    // Quiet once no dispatch was due for 30 ms (the events settle in 3 to
    // 10 ms).
    double spent = 0;
    for (Clock::time_point quietUntil = Clock::now() + std::chrono::milliseconds(30);
         Clock::now() < quietUntil;) {
      pollfd ready = {watcher.fd, POLLIN, 0};
      if (::poll(&ready, 1, 5) <= 0) continue;
      const double before = ThreadCpuSeconds();
      ZEPDispatchSettingChanges();
      spent += ThreadCpuSeconds() - before;
      quietUntil = Clock::now() + std::chrono::milliseconds(30);
    }
    state.SetIterationTime(spent);
  }
  state.counters["keys_in_file"] = static_cast<double>(keys);
}

void BM_DispatchWorkAfterOwnSave(benchmark::State& state) {
  DispatchWorkAfterOwnChange(state, true);
}
void BM_DispatchWorkAfterOwnCommit(benchmark::State& state) {
  DispatchWorkAfterOwnChange(state, false);
}

// A fixed number of saves per repetition: the timed wait is short beside
// the save, which the time Google Benchmark aims at would not count.
constexpr int kRepetitions = 5;
constexpr int kSaves = 40;

BENCHMARK(BM_CallbackAfterUserFileSave)
    ->UseManualTime()
    ->Iterations(kSaves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_InotifywaitAfterUserFileSave)
    ->UseManualTime()
    ->Iterations(kSaves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CallbackAfterLevelPublish)
    ->UseManualTime()
    ->Iterations(kSaves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_InotifywaitAfterLevelPublish)
    ->UseManualTime()
    ->Iterations(kSaves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZepprtadminWatchAfterUserFileSave)
    ->UseManualTime()
    ->Iterations(kSaves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CallbackAfterOwnCommit)
    ->UseManualTime()
    ->Iterations(kSaves)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
// Last: they grow the user's file.
BENCHMARK(BM_DispatchWorkAfterOwnCommit)
    ->Arg(10)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(kSaves)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DispatchWorkAfterOwnSave)
    ->Arg(10)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(kSaves)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
