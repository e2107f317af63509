// The kill soak: a process that writes all four printer settings and saves
// (user mode: the user's file changed in place) or publishes (administration
// mode: the level replaced whole under its lock file) again and again is
// killed with SIGKILL, round after round, mostly while a save runs. After
// every kill a fresh process reads the file as a user would, through the
// component and through the storage: it must open, hold one save whole (the
// last one reported done, or the one that was running), never a mix, never
// be refused as damaged; a lock file left behind must name the killed
// process and, once removed as the tool's message says, block nothing.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>

#include "SoakSoaks.h"
#include "SoakSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPResultCodes.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"

namespace prtsoak {
namespace {

// What a checker reports besides the generation it found.
enum Problem : long long {
  kLoadRefused = 1,  // the repository's load failed
  kLevelNotRead,     // the level was served from a copy, or not at all
  kNoInterface,      // the component answered no interface
  kFileRefused,      // the storage refused the file
  kBrokenInFile,     // a setting in the file is not one write's whole value
  kBrokenRead,       // a getter handed out something else than one write's value
  kReadDiffersFromFile,
  kMixedSaves,  // the four settings come from different saves
};

const char* ProblemName(long long problem) {
  switch (problem) {
    case kLoadRefused:
      return "the next process's load was refused";
    case kLevelNotRead:
      return "the level could not be read (a copy or nothing served)";
    case kNoInterface:
      return "the component answered no interface";
    case kFileRefused:
      return "the file was refused";
    case kBrokenInFile:
      return "a setting in the file is not whole";
    case kBrokenRead:
      return "a getter handed out a value that is not whole";
    case kReadDiffersFromFile:
      return "the getters and the file disagree";
    case kMixedSaves:
      return "the settings come from different saves";
  }
  return "unknown problem";
}

// Writes generation after generation of all four settings and saves each,
// telling the parent: 'L' (first request, load result), 'S' g before a
// save, 'C' g after it, 'F' g code when it failed, 'W' g code when a write
// was refused.
int Writer(int fd, const SoakDirectories& directories, bool administrator, long long start,
           const prtgen::Shape& shape) {
  directories.SetEnvironment(administrator);
  Session session;
  Send(fd, 'L', session.FirstRequestResult(), ZEPSettingRepositoryLoadResult("Printers"));
  if (!session.IsOpen()) return 3;
  for (long long generation = start;; ++generation) {
    const long written = WriteAllSettings(session.Settings(), Tag{0, generation}, shape);
    if (written != S_OK) Send(fd, 'W', generation, written);
    Send(fd, 'S', generation);
    const HRESULT saved = session.Controller().Commit(1);
    Send(fd, saved == S_OK ? 'C' : 'F', generation, saved);
  }
}

// Reads what a user's next process finds and reports 'K' generation
// version (generation -1: no setting stored), after an 'E' problem detail
// for each thing wrong.
int Checker(int fd, const SoakDirectories& directories, bool level, const prtgen::Shape& shape) {
  directories.SetEnvironment(false);
  Session session;
  const HRESULT load = ZEPSettingRepositoryLoadResult("Printers");
  if (load != S_OK) Send(fd, 'E', kLoadRefused, load);
  if (level) {
    for (const ZEPSettingLayerStatus& layer : ZEPSettingRepositoryLayers("Printers")) {
      if (layer.level == 0 && layer.source != ZEPSettingLevelSource::File &&
          layer.source != ZEPSettingLevelSource::Absent)
        Send(fd, 'E', kLevelNotRead, layer.problem);
    }
  }
  if (!session.IsOpen()) {
    Send(fd, 'E', kNoInterface, 0);
    return 0;
  }
  const prtgen::FoundSettings read = ReadAllSettings(session.Settings(), shape);
  ZEPSettingLayerContent content;
  long long version = 0;
  const long hr =
      ReadSettingsFile(level, level ? directories.Level() : directories.User(), &content, &version);
  if (ZEP_FAILED(hr)) Send(fd, 'E', kFileRefused, hr);
  const prtgen::FoundSettings file = prtgen::Examine(content, shape);
  long long generation = -2;  // none seen yet
  bool mixed = false;
  for (std::size_t s = 0; s < ZEPPrtSettingCount; ++s) {
    const prtgen::FoundSetting& inFile = file.settings[s];
    const prtgen::FoundSetting& got = read.settings[s];
    if (inFile.found == prtgen::Found::Broken)
      Send(fd, 'E', kBrokenInFile, static_cast<long long>(s));
    if (got.found == prtgen::Found::Broken) Send(fd, 'E', kBrokenRead, static_cast<long long>(s));
    if (inFile.found != got.found || !(inFile.tag == got.tag))
      Send(fd, 'E', kReadDiffersFromFile, static_cast<long long>(s));
    const long long own = inFile.found == prtgen::Found::Whole ? inFile.tag.generation : -1;
    if (generation == -2) generation = own;
    if (own != generation) mixed = true;
  }
  if (mixed) Send(fd, 'E', kMixedSaves, 0);
  Send(fd, 'K', generation, version);
  return 0;
}

struct Round {
  long long firstRequest = 0;
  long long load = 0;
  bool loaded = false;
  long long saving = -1;     // the last save begun
  long long committed = -1;  // the last save reported done
  long long failures = 0;
  long long lastFailure = 0;
  long long refusedWrites = 0;
  long long lastRefusal = 0;
  long long savesBegun = 0;
  double savingAt = 0;
};

// Where a kill lands.
enum class Plan {
  Anywhere,    // a moment drawn from the fork on: the load, a rollback, writes, saves
  InsideSave,  // a moment drawn from the k-th save's start to a little past its usual end
  AtTheWrite,  // the moment the k-th save starts to change the file on disk
};

// What the file on disk looks like, to see a save start writing it: the
// user's file changes in place; a publish writes "<file>.new" first.
struct DiskState {
  bool exists = false;
  long long size = -1;
  long long modified = 0;
  unsigned long long inode = 0;
  bool next = false;  // "<file>.new" is there

  static DiskState Of(const std::string& file) {
    DiskState state;
    struct stat status;
    if (stat(file.c_str(), &status) == 0) {
      state.exists = true;
      state.size = static_cast<long long>(status.st_size);
      state.modified =
          static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
      state.inode = static_cast<unsigned long long>(status.st_ino);
    }
    state.next = stat((file + ".new").c_str(), &status) == 0;
    return state;
  }
  bool operator==(const DiskState& other) const = default;
};

void Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

int RunKillSoak(const Options& options) {
  const std::string mode = options.Text("mode", "user");
  const bool administrator = mode == "admin";
  const long seconds = options.Number("seconds", 0);
  const long rounds = options.Number("rounds", seconds > 0 ? 0 : 100);
  const long freshEvery = options.Number("fresh-every", 25);
  const long entries = options.Number("entries", 150);
  const unsigned seed =
      static_cast<unsigned>(options.Number("seed", static_cast<long>(std::random_device{}() >> 1)));
  if ((mode != "user" && mode != "admin") || seconds < 0 || rounds < 0 || freshEvery < 1 ||
      entries < 1 || (seconds == 0 && rounds == 0)) {
    std::fprintf(
        stderr,
        "prtoptions_soak kill: bad --mode, --seconds, --rounds, --fresh-every or --entries\n");
    return 2;
  }
  const prtgen::Shape shape{static_cast<int>(entries), static_cast<int>(entries) + 100, 48};

  SoakDirectories directories;
  const std::string ownDirectory = administrator ? directories.Level() : directories.User();
  const std::string file = ZEPSQLiteSettingFilePath(ownDirectory, "Printers");
  const std::string lock = ZEPSettingStorage().LockFilePath(directories.Level(), "Printers");
  std::mt19937_64 random(seed);
  auto uniform = [&](double high) {
    return std::uniform_real_distribution<double>(0.0, std::max(high, 1e-6))(random);
  };

  Figures figures;
  // The figures in the order they are printed.
  for (const char* name : {"rounds",
                           "rounds starting without a file",
                           "kills",
                           "kills planned anywhere",
                           "kills planned inside a save",
                           "kills planned at a save's first write to disk",
                           "  ... of which the write was seen and the kill sent at once",
                           "kills while a save ran (begun, not reported done)",
                           "kills after a save was reported done",
                           "kills before the first save began",
                           "kills before the load was reported",
                           "saves reported done",
                           "kills that left a journal (rolled back by the next process)",
                           "kills that left a half-written .new",
                           "stale lock files left by a kill",
                           "stale lock files removed as the tool says",
                           "files checked",
                           "files found holding the last save reported done",
                           "files found holding the save that was running",
                           "files found holding nothing yet"})
    figures.Add(name, 0);
  Violations violations;
  violations.Declare(
      {ProblemName(kFileRefused), ProblemName(kLoadRefused), "the writer's load was refused",
       ProblemName(kLevelNotRead), ProblemName(kBrokenInFile), ProblemName(kMixedSaves),
       "the file holds neither the old nor the new save", "the file's record went back",
       ProblemName(kBrokenRead), ProblemName(kReadDiffersFromFile),
       "a save was refused (by a lock left behind, say)", "a stale lock names another holder"});
  double averageSave = 0.005;     // seconds from 'S' to 'C', as the parent sees them
  double averageStart = 0.005;    // seconds from the fork to 'L'
  long long fileGeneration = -1;  // what the file held at the last check (-1: nothing)
  long long fileVersion = 0;
  long long nextGeneration = 1;
  const double began = Now();
  long round = 0;
  for (;; ++round) {
    if (rounds > 0 ? round >= rounds : Now() - began >= seconds) break;
    figures.Add("rounds");
    if (round > 0 && round % freshEvery == 0) {
      // A first save from nothing: the file made afresh, as on a new machine
      // (the level's directory stays: a level whose directory is gone cannot
      // be read, and its users would be refused their writes).
      figures.Add("rounds starting without a file");
      for (const char* suffix : {"", "-journal", ".new"}) unlink((file + suffix).c_str());
      const std::string copies = directories.Copies() + "/zep/levels";
      for (const std::string& name : Matching(copies, "", ""))
        unlink(Join({copies, "/", name}).c_str());
      fileGeneration = -1;
      fileVersion = 0;
    }

    const long long start = nextGeneration;
    const double forkedAt = Now();
    Child writer =
        StartChild([&](int fd) { return Writer(fd, directories, administrator, start, shape); });
    if (writer.pid < 0) {
      violations.Add("no process could be started", "fork failed");
      break;
    }
    const unsigned draw = static_cast<unsigned>(random() % 100);
    const Plan plan = draw < 15 ? Plan::Anywhere : draw < 55 ? Plan::InsideSave : Plan::AtTheWrite;
    figures.Add(plan == Plan::Anywhere     ? "kills planned anywhere"
                : plan == Plan::InsideSave ? "kills planned inside a save"
                                           : "kills planned at a save's first write to disk");
    const long long saveToKill = 1 + static_cast<long long>(random() % 3);
    Round seen;
    bool endedAlone = false;
    auto take = [&](const Message& message, double at) {
      switch (message.kind) {
        case 'L':
          seen.loaded = true;
          seen.firstRequest = message.a;
          seen.load = message.b;
          averageStart += 0.1 * ((at - forkedAt) - averageStart);
          break;
        case 'S':
          seen.saving = message.a;
          seen.savingAt = at;
          ++seen.savesBegun;
          break;
        case 'C':
          seen.committed = message.a;
          if (at > seen.savingAt) averageSave += 0.1 * ((at - seen.savingAt) - averageSave);
          break;
        case 'F':
          ++seen.failures;
          seen.lastFailure = message.b;
          break;
        case 'W':
          ++seen.refusedWrites;
          seen.lastRefusal = message.b;
          break;
      }
    };
    // Takes the messages that came, waiting at most `wait` seconds for the
    // first; false once the writer ended.
    auto drain = [&](double wait) {
      Message message;
      for (int got; (got = Receive(writer.messages, &message, static_cast<int>(wait * 1000))) != 0;
           wait = 0) {
        if (got < 0) return false;
        take(message, Now());
      }
      return true;
    };

    if (plan == Plan::Anywhere) {
      const double killAt = forkedAt + uniform(averageStart + 3 * averageSave);
      while (!endedAlone && Now() + 0.001 < killAt) endedAlone = !drain(killAt - Now() - 0.001);
      Sleep(killAt - Now());
    } else {
      // Up to the k-th save's start.
      const double giveUp = Now() + 120;
      while (!endedAlone && seen.savesBegun < saveToKill && Now() < giveUp)
        endedAlone = !drain(1.0);
      if (!endedAlone && seen.savesBegun < saveToKill)
        violations.Add("a writer stopped making progress", Join({"round ", std::to_string(round)}));
      if (plan == Plan::InsideSave) {
        Sleep(seen.savingAt + uniform(1.3 * averageSave) - Now());
      } else {
        // Watch the file until the save starts to change it on disk (or is
        // reported done), then kill at once.
        const DiskState before = DiskState::Of(file);
        const long long watched = seen.saving;
        const long long failures = seen.failures;
        while (!endedAlone && seen.committed < watched && seen.saving == watched &&
               seen.failures == failures && DiskState::Of(file) == before)
          endedAlone = !drain(0);
        if (seen.committed < watched)
          figures.Add("  ... of which the write was seen and the kill sent at once");
      }
    }
    kill(writer.pid, SIGKILL);
    drain(-1);
    const int status = FinishChild(writer);
    if (endedAlone || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      violations.Add("a writer ended otherwise than by the kill",
                     Join({"round ", std::to_string(round), ", status ", std::to_string(status)}));
    } else {
      figures.Add("kills");
    }
    const bool inFlight = seen.saving > seen.committed;
    figures.Add(inFlight           ? "kills while a save ran (begun, not reported done)"
                : seen.saving >= 0 ? "kills after a save was reported done"
                                   : "kills before the first save began");
    figures.Add("saves reported done", std::max(0LL, seen.committed - start + 1));
    if (!seen.loaded) figures.Add("kills before the load was reported");
    if (seen.loaded && seen.load != S_OK)
      violations.Add("the writer's load was refused", CodeText(seen.load));
    if (seen.loaded && seen.firstRequest != S_OK && fileGeneration >= 0)
      violations.Add("the first request failed over a stored file", CodeText(seen.firstRequest));
    if (seen.failures > 0)
      violations.Add("a save was refused (by a lock left behind, say)", CodeText(seen.lastFailure));
    if (seen.refusedWrites > 0)
      violations.Add("a write was refused",
                     Join({"round ", std::to_string(round), ": ", CodeText(seen.lastRefusal)}));

    // What the kill left beside the file.
    if (FileSize(file + "-journal") > 0)
      figures.Add("kills that left a journal (rolled back by the next process)");
    if (Exists(file + ".new")) figures.Add("kills that left a half-written .new");
    if (administrator && Exists(lock)) {
      // A publisher killed while holding the lock leaves it: the next publish
      // is refused, told who held it. The tool's message says to remove it
      // when that publisher is gone, as it is here; the next publish must then
      // go through at once (a refusal shows as a failed save next round).
      figures.Add("stale lock files left by a kill");
      const std::string holder = ReadText(lock);
      if (holder.find(Join({"process ", std::to_string(writer.pid), " "})) == std::string::npos)
        violations.Add("a stale lock names another holder", holder);
      unlink(lock.c_str());
      figures.Add("stale lock files removed as the tool says");
    }

    Child checker =
        StartChild([&](int fd) { return Checker(fd, directories, administrator, shape); });
    long long found = -3;
    long long version = 0;
    Message message;
    while (Receive(checker.messages, &message, 120000) == 1) {
      if (message.kind == 'K') {
        found = message.a;
        version = message.b;
      } else if (message.kind == 'E') {
        violations.Add(ProblemName(message.a),
                       Join({"round ", std::to_string(round), ", detail ", CodeText(message.b)}));
      }
    }
    const int checked = FinishChild(checker);
    figures.Add("files checked");
    if (!WIFEXITED(checked) || WEXITSTATUS(checked) != 0 || found == -3) {
      violations.Add("the checker failed", Join({"status ", std::to_string(checked)}));
      continue;
    }
    // Old or new, whole: the last save reported done (or what the file held
    // before, when none was), or the save that was running.
    const long long known = seen.committed >= 0 ? seen.committed : fileGeneration;
    if (found == known) {
      figures.Add(found < 0 ? "files found holding nothing yet"
                            : "files found holding the last save reported done");
    } else if (inFlight && found == seen.saving) {
      figures.Add("files found holding the save that was running");
    } else {
      violations.Add(
          "the file holds neither the old nor the new save",
          Join({"round ", std::to_string(round), ": found ", std::to_string(found), ", last done ",
                std::to_string(known), ", running ", std::to_string(inFlight ? seen.saving : -1)}));
    }
    if (version < fileVersion)
      violations.Add("the file's record went back",
                     Join({std::to_string(version), " after ", std::to_string(fileVersion)}));
    fileVersion = version;
    fileGeneration = found;
    nextGeneration = std::max({nextGeneration, seen.saving + 1, found + 1});
  }

  const double took = Now() - began;
  std::printf(
      "kill soak, %s mode (%s): %ld rounds in %.1f s, seed %u, lists of %d to %d entries\n",
      mode.c_str(),
      administrator ? "publishes replace the level whole" : "saves change the user's file in place",
      round, took, seed, shape.base, shape.base + shape.spread - 1);
  std::printf("  %-60s %.2f ms\n", "mean save (seen from the parent)", averageSave * 1000);
  figures.Print(stdout);
  std::printf("  %-60s %ld\n", "temporary lock files left (<file>.lock.<host>.<pid>.tmp)",
              static_cast<long>(
                  Matching(directories.Level(), "Printers.zepsettings.lock.", ".tmp").size()));
  violations.Print(stdout);
  return violations.Count() == 0 ? 0 : 1;
}

}  // namespace prtsoak
