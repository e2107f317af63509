// The storage under failing file calls: for each save of the user's file,
// publish of a level and read of a level, every call the operation makes to
// the operating system is failed in turn (run N fails the Nth), until a run
// comes to its end with no fault.
//
// Each run starts from the old file in a fresh directory. After it, a fresh
// storage reads the file back: a reported success must have left the new
// content, a failure the old content or the new one, whole (every key, its
// record's version with it). Then the same operation, with no fault, must
// succeed and leave the new content, and nothing beside the file: no lock,
// no temporary file, no journal. Readers must read the file, serve the last
// good copy, or fail with a code; never show a wrong value.
//
// Each sweep prints its figures ("[ sweep    ] ..." lines) and records them
// as test properties.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FaultSweepSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingFileFaults.h"
#include "ZEPTestingTemporaryDirectory.h"

using namespace faultsweep;
using zeptesting::FileFaultPlan;
using zeptesting::FileFaultScope;
using zeptesting::TemporaryDirectory;

namespace {

// Far more than any operation here makes: a sweep that gets there is one
// whose operation never ends.
constexpr std::size_t kMostRuns = 5000;

// How the calls fail: any call with EIO, or the calls that write or sync
// data with ENOSPC (a full disk).
struct FaultKind {
  const char* name;
  int error;
  unsigned calls;
};
void PrintTo(const FaultKind& kind, std::ostream* out) { *out << kind.name; }

const FaultKind kEveryCallEio{"EIO", EIO, zeptesting::kEveryFileCall};
const FaultKind kWritesEnospc{"ENOSPC", ENOSPC, zeptesting::kFileWrite | zeptesting::kFileSync};

std::vector<std::string> KeysOnlyIn(const ZEPSettingLayerContent& content,
                                    const ZEPSettingLayerContent& other) {
  std::vector<std::string> keys;
  for (const auto& item : content)
    if (other.count(item.first) == 0) keys.push_back(item.first);
  return keys;
}

// The environment of one run, as a process of its own would have it.
std::unique_ptr<zeptesting::ScopedEnvironment> RunEnvironment(const std::string& user,
                                                              std::optional<std::string> reference,
                                                              bool administration,
                                                              const std::string& cache) {
  return std::make_unique<zeptesting::ScopedEnvironment>(
      std::initializer_list<zeptesting::ScopedEnvironment::Variable>{
          {"ZEPUserSettingPath", user},
          {"ZEPReferenceSettingPath", std::move(reference)},
          {"ZEPSettingAdministrationMode",
           administration ? std::optional<std::string>("1") : std::nullopt},
          {"XDG_CACHE_HOME", cache}});
}

// ---------------------------------------------------------------------------
// Saves and publishes.

// One run of a save or publish: made in a fresh directory without faults,
// operated under one, retried without.
class WriterRun {
 public:
  virtual ~WriterRun() = default;
  // The save or publish under test; Retry is the same again.
  virtual HRESULT Operate() = 0;
  // What the file holds, read back by a fresh storage.
  virtual FileState ReadBack() const = 0;
  // Empty when what the caller was handed back, or still holds, is as it
  // must be after the operation failed or succeeded.
  virtual std::string CheckAfterFailure() { return std::string(); }
  virtual std::string CheckAfterSuccess() { return std::string(); }

  std::string setupProblem;  // the run could not be made
  std::string directory;     // where the file is
  bool level = false;        // a published level, else a file changed in place
  ZEPSettingLayerContent before;
  std::int64_t beforeVersion = 0;
  ZEPSettingLayerContent after = NewContent();

  std::string File() const { return ZEPSQLiteSettingFilePath(directory, kName); }
  std::string FileName() const { return std::string(kName) + ".zepsettings"; }
};

// The storage's own Write or Publish of the change from the old content to
// the new, whole entries.
class StorageWriterRun : public WriterRun {
 public:
  StorageWriterRun(const std::string& root, bool publish, bool existing) : _publish(publish) {
    level = publish;
    directory = publish ? root + "/site/level" : root + "/home/settings";
    if (existing) {
      before = OldContent();
      const HRESULT hr = Save(ChangesBetween({}, before), nullptr, nullptr);
      if (hr != S_OK) setupProblem = "the old file could not be made: " + CodeText(hr);
      beforeVersion = 1;
    }
    _changes = ChangesBetween(before, after);
  }

  HRESULT Operate() override {
    _contentAfter = Sentinel();
    _recorded = ZEPSettingFileRecord();
    _recorded.version = -7;
    return Save(_changes, &_contentAfter, &_recorded);
  }

  // On failure the out-arguments are left as they were.
  std::string CheckAfterFailure() override {
    std::string problem;
    if (_contentAfter != Sentinel()) problem += "the content handed back was changed; ";
    if (_recorded.version != -7) problem += "the record handed back was changed; ";
    return problem;
  }
  std::string CheckAfterSuccess() override {
    std::string problem;
    if (_contentAfter != after) problem += "handed back " + ContentText(_contentAfter) + "; ";
    if (_recorded.version < beforeVersion + 1) {
      problem += "handed back record version ";
      problem += std::to_string(_recorded.version);
      problem += "; ";
    }
    return problem;
  }

  FileState ReadBack() const override {
    return level ? ReadLevelFile(directory) : ReadUserFile(directory);
  }

 private:
  static ZEPSettingLayerContent Sentinel() { return {{"Sentinel", LockOnly()}}; }

  HRESULT Save(const std::vector<ZEPSettingChange>& changes, ZEPSettingLayerContent* contentAfter,
               ZEPSettingFileRecord* recorded) {
    auto storage = ZEPMakeSettingStorage();
    if (_publish) {
      std::string holder;
      return storage->Publish(directory, kName, changes, false, contentAfter, recorded, &holder);
    }
    return storage->Write(directory, kName, changes, false, contentAfter, recorded);
  }

  bool _publish;
  std::vector<ZEPSettingChange> _changes;
  ZEPSettingLayerContent _contentAfter;
  ZEPSettingFileRecord _recorded;
};

// A repository of its own (as a process has one) saving what its caller
// changed: the user's file in user mode, level 0 published in administration
// mode.
class RepositoryWriterRun : public WriterRun {
 public:
  RepositoryWriterRun(const std::string& root, bool administration, bool existing) {
    level = administration;
    const std::string user = root + "/home/settings";
    const std::string site = root + "/site/level";
    directory = administration ? site : user;
    auto storage = ZEPMakeSettingStorage();
    if (administration) {
      // The site's share exists, readable by every user.
      for (const std::string& each : {root + "/site", site}) {
        mkdir(each.c_str(), 0755);
        chmod(each.c_str(), 0755);
      }
    }
    if (existing) {
      before = OldContent();
      beforeVersion = 1;
      const HRESULT hr =
          administration ? storage->Publish(site, kName, ChangesBetween({}, before), false, nullptr,
                                            nullptr, nullptr)
                         : storage->Write(user, kName, ChangesBetween({}, before), false, nullptr);
      if (hr != S_OK) setupProblem = "the old file could not be made: " + CodeText(hr);
    }
    _environment =
        RunEnvironment(user, administration ? std::optional<std::string>(site) : std::nullopt,
                       administration, root + "/cache");
    _repository = ZEPMakeLayeredSettingRepository(kName, storage);
    const HRESULT loaded = ZEPSettingRepositoryLoadResultOf(*_repository);
    if (loaded != S_OK) setupProblem += "the repository did not load: " + CodeText(loaded);
    const std::string refused = ChangeRepository(*_repository, before, after);
    if (!refused.empty()) setupProblem += "the repository refused: " + refused;
  }

  HRESULT Operate() override { return _repository->Commit(nullptr, 1); }

  // A failed save loses nothing: the working set still holds every change.
  std::string CheckAfterFailure() override { return Shows(); }
  std::string CheckAfterSuccess() override { return Shows(); }

  FileState ReadBack() const override {
    return level ? ReadLevelFile(directory) : ReadUserFile(directory);
  }

 private:
  std::string Shows() {
    const std::string differs = ShowsContent(*_repository, after, KeysOnlyIn(before, after));
    return differs.empty() ? differs : "the repository shows another " + differs;
  }

  std::unique_ptr<zeptesting::ScopedEnvironment> _environment;
  std::shared_ptr<ZEPSettingRepository> _repository;
};

struct WriterScenario {
  const char* name;
  std::function<std::unique_ptr<WriterRun>(const std::string& root)> make;
};
void PrintTo(const WriterScenario& scenario, std::ostream* out) { *out << scenario.name; }

const WriterScenario kWriterScenarios[] = {
    {"StorageWriteExisting",
     [](const std::string& root) { return std::make_unique<StorageWriterRun>(root, false, true); }},
    {"StorageWriteFirst",
     [](const std::string& root) {
       return std::make_unique<StorageWriterRun>(root, false, false);
     }},
    {"StoragePublishExisting",
     [](const std::string& root) { return std::make_unique<StorageWriterRun>(root, true, true); }},
    {"StoragePublishFirst",
     [](const std::string& root) { return std::make_unique<StorageWriterRun>(root, true, false); }},
    {"UserSaveExisting",
     [](const std::string& root) {
       return std::make_unique<RepositoryWriterRun>(root, false, true);
     }},
    {"UserSaveFirst",
     [](const std::string& root) {
       return std::make_unique<RepositoryWriterRun>(root, false, false);
     }},
    {"AdministrationPublishExisting",
     [](const std::string& root) {
       return std::make_unique<RepositoryWriterRun>(root, true, true);
     }},
    {"AdministrationPublishFirst",
     [](const std::string& root) {
       return std::make_unique<RepositoryWriterRun>(root, true, false);
     }},
};

bool Holds(const FileState& state, const ZEPSettingLayerContent& content, std::int64_t version,
           bool exactVersion = true) {
  return (state.read == S_OK || (state.read == S_FALSE && content.empty())) &&
         state.content == content &&
         (exactVersion ? state.version == version : state.version >= version);
}

std::string Describe(const FileState& state) {
  return "read " + StateText(state.read, state.version, state.content);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Checks one run that failed a call; `hr` is what the operation reported.
void CheckFaultedRun(WriterRun& run, std::size_t n, const std::string& call, HRESULT hr,
                     SweepFigures& figures) {
  auto problem = [&](const std::string& what) { figures.Problem(n, call, what); };
  const std::string lock = ZEPSettingStorage().LockFilePath(run.directory, kName);
  if (run.level && Exists(lock)) {
    problem("the lock file is left after the publish returned " + CodeText(hr));
  }
  // What the faulted run left beside the file, the journal apart (SQLite
  // rolls a hot journal back on the next open).
  std::vector<std::string> left;
  for (const std::string& name : Entries(run.directory)) {
    if (name != run.FileName() && name != run.FileName() + "-journal") left.push_back(name);
  }
  const bool hotJournal = Exists(run.File() + "-journal");

  const FileState state = run.ReadBack();
  const bool old = Holds(state, run.before, run.beforeVersion);
  const bool landed = Holds(state, run.after, run.beforeVersion + 1);
  if (ZEP_SUCCEEDED(hr)) {
    figures.Count("succeeded", call);
    if (!landed) problem("reported " + CodeText(hr) + " but the file holds " + Describe(state));
    const std::string handed = run.CheckAfterSuccess();
    if (!handed.empty()) problem("after success: " + handed);
  } else {
    figures.Count(landed ? "failed, new content whole" : "failed, old content whole", call);
    figures.Note("failed with " + CodeText(hr).substr(11));
    if (!IsIoFailure(hr)) problem("a failed call reported as " + CodeText(hr));
    if (!old && !landed) {
      problem("failed with " + CodeText(hr) + " and the file holds " + Describe(state));
    }
    const std::string kept = run.CheckAfterFailure();
    if (!kept.empty()) problem("after failure: " + kept);
  }
  if (hotJournal) {
    figures.Note("left a journal rolled back on the next read");
    if (Exists(run.File() + "-journal")) problem("the journal is still there after a read");
  }
  if (!left.empty()) figures.Note("left a file that the retry removed");

  // The same operation again, with no fault: it succeeds, whole.
  const HRESULT retried = run.Operate();
  if (retried != S_OK) {
    std::string detail = "the retry failed with " + CodeText(retried);
    if (!left.empty()) detail += " (left: " + Joined(left) + ")";
    problem(detail);
    return;
  }
  const FileState afterRetry = run.ReadBack();
  if (!Holds(afterRetry, run.after, run.beforeVersion + 1, false)) {
    problem("after the retry the file holds " + Describe(afterRetry));
  }
  const std::string handed = run.CheckAfterSuccess();
  if (!handed.empty()) problem("after the retry: " + handed);
  // A level's file has its publish record beside it.
  std::vector<std::string> expected = {run.FileName()};
  if (run.level) {
    expected.push_back(run.FileName() + ".published");
    expected.push_back(run.FileName() + ".version-mark");
  }
  const std::vector<std::string> entries = Entries(run.directory);
  if (entries != expected) {
    problem("after the retry the directory holds " + Joined(entries));
  }
  const unsigned fileMode = run.level ? 0644u : 0600u;
  const unsigned directoryMode = run.level ? 0755u : 0700u;
  if (Mode(run.File()) != fileMode || Mode(run.directory) != directoryMode) {
    char modes[96];
    std::snprintf(modes, sizeof modes, "after the retry the file has mode %o, its directory %o",
                  Mode(run.File()), Mode(run.directory));
    problem(modes);
  }
}

SweepFigures SweepWriter(const WriterScenario& scenario, const FaultKind& kind) {
  SweepFigures figures;
  for (std::size_t n = 1; n <= kMostRuns; ++n) {
    TemporaryDirectory root("zep-faults");
    std::unique_ptr<WriterRun> run = scenario.make(root.Path());
    if (!run->setupProblem.empty()) {
      figures.Problem(n, "none", run->setupProblem);
      return figures;
    }
    HRESULT hr;
    bool injected;
    std::string call;
    {
      FileFaultScope fault(FileFaultPlan{n, kind.error, kind.calls});
      hr = run->Operate();
      fault.Disarm();
      injected = fault.Injected();
      call = fault.InjectedCall();
    }
    if (!injected) {
      // The operation made fewer calls than n: the sweep is complete, and
      // this run, with no fault, must have succeeded whole.
      figures.points = n - 1;
      const FileState state = run->ReadBack();
      if (hr != S_OK || !Holds(state, run->after, run->beforeVersion + 1)) {
        figures.Problem(n, "none", "without a fault: " + CodeText(hr) + ", " + Describe(state));
      }
      return figures;
    }
    CheckFaultedRun(*run, n, call, hr, figures);
  }
  figures.Problem(kMostRuns, "", "the operation never ran without a fault");
  return figures;
}

class WriterSweep : public ::testing::TestWithParam<std::tuple<WriterScenario, FaultKind>> {
 protected:
  // Owner-only by default: every mode the storage promises, it must set
  // itself.
  void SetUp() override { _umask = umask(077); }
  void TearDown() override { umask(_umask); }

 private:
  mode_t _umask = 022;
};

// Reports a sweep's figures and fails the test on any problem it found
// (the first 25 of them shown).
void ExpectSweptCleanly(const SweepFigures& figures, const char* scenario, const char* kind) {
  figures.Report(std::string(scenario) + " (" + kind + ")");
  EXPECT_GT(figures.points, 0u);
  std::string problems;
  for (std::size_t i = 0; i < figures.problems.size() && i < 25; ++i) {
    problems += "\n  " + figures.problems[i];
  }
  EXPECT_TRUE(figures.problems.empty()) << figures.problems.size() << " problems:" << problems;
}

// A sweep test's name: its scenario's and its kind of fault's.
template <typename Param>
std::string SweepTestName(const ::testing::TestParamInfo<Param>& info) {
  std::string name = std::get<0>(info.param).name;
  name += std::get<1>(info.param).name;
  return name;
}

TEST_P(WriterSweep, EveryFaultPointFailsCleanlyAndTheRetrySucceeds) {
  const auto& [scenario, kind] = GetParam();
  ExpectSweptCleanly(SweepWriter(scenario, kind), scenario.name, kind.name);
}

INSTANTIATE_TEST_SUITE_P(Storage, WriterSweep,
                         ::testing::Combine(::testing::ValuesIn(kWriterScenarios),
                                            ::testing::Values(kEveryCallEio, kWritesEnospc)),
                         SweepTestName<WriterSweep::ParamType>);

// ---------------------------------------------------------------------------
// Readers of a level.

// A level published twice (old content, then new), read by a user whose
// last good copy, when `withCopy`, holds the old content.
struct LevelReadSetup {
  LevelReadSetup(const std::string& root, bool withCopy)
      : level(root + "/site/level"), copies(root + "/cache/zep/levels") {
    auto storage = ZEPMakeSettingStorage();
    HRESULT hr = storage->Publish(level, kName, ChangesBetween({}, OldContent("Site.")), false,
                                  nullptr, nullptr, nullptr);
    ZEPSettingLayerContent content;
    ZEPSettingLevelRead read;
    if (hr == S_OK && withCopy) hr = storage->ReadLevel(level, kName, copies, &content, &read);
    if (hr == S_OK) {
      hr = storage->Publish(level, kName, ChangesBetween(OldContent("Site."), NewContent("Site.")),
                            false, nullptr, nullptr, nullptr);
    }
    if (hr != S_OK) problem = "the level could not be made: " + CodeText(hr);
  }

  // Empty when the copies directory holds one copy, whole, of the new
  // content, and nothing else but (maybe) the note of what it was taken
  // from, which then lets a reader look at the level instead of reading
  // it, and serve that content.
  std::string CheckCopy() const {
    std::vector<std::string> entries = Entries(copies);
    const std::string suffix = std::string("-") + kName + ".zepsettings";
    if (entries.size() == 2 && entries[1] == entries[0] + ".source") {
      entries.pop_back();
      ZEPSettingLayerContent content;
      ZEPSettingLevelRead read;
      const HRESULT hr = ZEPMakeSettingStorage()->ReadLevel(level, kName, copies, &content, &read);
      if (hr != S_OK || !read.lookedAtOnly || content != NewContent("Site.")) {
        return "with a note beside the copy, the level reads " + CodeText(hr) + ", " +
               ContentText(content) + (read.lookedAtOnly ? " (looked at)" : " (read)");
      }
    }
    if (entries.size() != 1 || entries[0].size() <= suffix.size() ||
        entries[0].compare(entries[0].size() - suffix.size(), suffix.size(), suffix) != 0) {
      return "the copies directory holds " + Joined(entries);
    }
    ZEPSettingLayerContent content;
    ZEPSettingLevelRead read;
    const std::string name =
        entries[0].substr(0, entries[0].size() - std::string(".zepsettings").size());
    const HRESULT hr = ZEPMakeSettingStorage()->ReadLevel(copies, name, "", &content, &read);
    if (hr != S_OK || read.source != ZEPSettingLevelSource::File ||
        content != NewContent("Site.")) {
      return "the copy reads " + CodeText(hr) + ", " + ContentText(content);
    }
    return std::string();
  }

  std::string level;
  std::string copies;
  std::string problem;
};

// What a read of the level came to: the file (new content), the last good
// copy (old content), or a failure.
void CountLevelRead(HRESULT hr, HRESULT problemCode, const ZEPSettingLevelSource source,
                    const ZEPSettingLayerContent& content, std::int64_t version, bool withCopy,
                    std::size_t n, const std::string& call, SweepFigures& figures) {
  auto problem = [&](const std::string& what) { figures.Problem(n, call, what); };
  switch (source) {
    case ZEPSettingLevelSource::File:
      figures.Count("read the file", call);
      if (hr != S_OK || content != NewContent("Site.") || version != 2) {
        problem("read the file: " + StateText(hr, version, content));
      }
      break;
    case ZEPSettingLevelSource::Copy:
      figures.Count("served the last good copy", call);
      if (!IsIoFailure(problemCode)) problem("the copy served for " + CodeText(problemCode));
      if (!withCopy || hr != S_OK || content != OldContent("Site.") || version != 1) {
        problem("served a copy: " + StateText(hr, version, content));
      }
      break;
    case ZEPSettingLevelSource::Unavailable:
      figures.Count("failed with a code", call);
      if (!IsIoFailure(hr)) problem("a failed call reported as " + CodeText(hr));
      if (ZEP_SUCCEEDED(hr) || !content.empty()) {
        problem("unavailable with " + CodeText(hr) + ", " + ContentText(content));
      }
      break;
    case ZEPSettingLevelSource::Absent:
      problem("reported the level holds nothing (" + CodeText(hr) + ")");
      break;
  }
}

SweepFigures SweepStorageLevelRead(bool withCopy, const FaultKind& kind) {
  SweepFigures figures;
  for (std::size_t n = 1; n <= kMostRuns; ++n) {
    TemporaryDirectory root("zep-faults");
    LevelReadSetup setup(root.Path(), withCopy);
    if (!setup.problem.empty()) {
      figures.Problem(n, "none", setup.problem);
      return figures;
    }
    auto storage = ZEPMakeSettingStorage();
    ZEPSettingLayerContent content;
    ZEPSettingLevelRead read;
    HRESULT hr;
    bool injected;
    std::string call;
    {
      FileFaultScope fault(FileFaultPlan{n, kind.error, kind.calls});
      hr = storage->ReadLevel(setup.level, kName, setup.copies, &content, &read);
      fault.Disarm();
      injected = fault.Injected();
      call = fault.InjectedCall();
    }
    if (!injected) {
      figures.points = n - 1;
      if (hr != S_OK || read.source != ZEPSettingLevelSource::File ||
          content != NewContent("Site.")) {
        figures.Problem(n, "none", "without a fault: " + CodeText(hr));
      }
      return figures;
    }
    CountLevelRead(hr, read.problem, read.source, content, read.record.version, withCopy, n, call,
                   figures);
    // Read again with no fault: the file, and a copy of it kept whole.
    hr = storage->ReadLevel(setup.level, kName, setup.copies, &content, &read);
    if (hr != S_OK || read.source != ZEPSettingLevelSource::File ||
        content != NewContent("Site.")) {
      figures.Problem(n, call, "the next read: " + CodeText(hr) + ", " + ContentText(content));
    }
    const std::string copy = setup.CheckCopy();
    if (!copy.empty()) figures.Problem(n, call, "after the next read " + copy);
  }
  figures.Problem(kMostRuns, "", "the read never ran without a fault");
  return figures;
}

// A user's repository made (every layer read) under a fault: the level
// shows its file's values, its last good copy's, or none with its problem
// told; the user's own file its values, or none with the load failure kept.
SweepFigures SweepRepositoryLoad(const FaultKind& kind) {
  SweepFigures figures;
  const ZEPSettingLayerContent mine = OldContent("Mine.");
  const ZEPSettingLayerContent newSite = NewContent("Site.");
  const ZEPSettingLayerContent oldSite = OldContent("Site.");
  for (std::size_t n = 1; n <= kMostRuns; ++n) {
    TemporaryDirectory root("zep-faults");
    const std::string user = root.Sub("home/settings");
    // The copy of the old level is the one a first load kept.
    LevelReadSetup setup(root.Path(), false);
    auto environment = RunEnvironment(user, setup.level, false, root.Sub("cache"));
    HRESULT hr = ZEPMakeSettingStorage()->Publish(
        setup.level, kName, ChangesBetween(newSite, oldSite), false, nullptr, nullptr, nullptr);
    if (hr == S_OK) {
      hr = ZEPMakeSettingStorage()->Write(user, kName, ChangesBetween({}, mine), false, nullptr);
    }
    if (hr == S_OK) {
      auto first = ZEPMakeLayeredSettingRepository(kName, ZEPMakeSettingStorage());
      hr = ZEPMakeSettingStorage()->Publish(setup.level, kName, ChangesBetween(oldSite, newSite),
                                            false, nullptr, nullptr, nullptr);
    }
    if (!setup.problem.empty() || hr != S_OK) {
      figures.Problem(n, "none", setup.problem + CodeText(hr));
      return figures;
    }
    std::shared_ptr<ZEPSettingRepository> repository;
    bool injected;
    std::string call;
    {
      FileFaultScope fault(FileFaultPlan{n, kind.error, kind.calls});
      repository = ZEPMakeLayeredSettingRepository(kName, ZEPMakeSettingStorage());
      fault.Disarm();
      injected = fault.Injected();
      call = fault.InjectedCall();
    }
    const auto layers = ZEPSettingRepositoryLayersOf(*repository);
    const HRESULT loaded = ZEPSettingRepositoryLoadResultOf(*repository);
    if (layers.size() != 2) {
      std::string what = "the repository has ";
      what += std::to_string(layers.size());
      what += " layers";
      figures.Problem(n, call, what);
      return figures;
    }
    if (!injected) {
      figures.points = n - 1;
      const std::string shows = ShowsContent(*repository, newSite, KeysOnlyIn(oldSite, newSite)) +
                                ShowsContent(*repository, mine, {});
      if (loaded != S_OK || layers[0].source != ZEPSettingLevelSource::File || !shows.empty()) {
        figures.Problem(n, "none", "without a fault: " + CodeText(loaded) + ", " + shows);
      }
      return figures;
    }
    auto problem = [&](const std::string& what) { figures.Problem(n, call, what); };
    // The level.
    const ZEPSettingLayerStatus& level = layers[0];
    std::string shows;
    switch (level.source) {
      case ZEPSettingLevelSource::File:
        figures.Count("level: read the file", call);
        shows = ShowsContent(*repository, newSite, KeysOnlyIn(oldSite, newSite));
        break;
      case ZEPSettingLevelSource::Copy:
        figures.Count("level: served the last good copy", call);
        shows = ShowsContent(*repository, oldSite, KeysOnlyIn(newSite, oldSite));
        if (!IsIoFailure(level.problem)) shows += "served for " + CodeText(level.problem) + "; ";
        break;
      case ZEPSettingLevelSource::Unavailable: {
        figures.Count("level: failed with a code", call);
        std::vector<std::string> keys = KeysOnlyIn(newSite, {});
        for (const std::string& key : KeysOnlyIn(oldSite, newSite)) keys.push_back(key);
        shows = ShowsContent(*repository, {}, keys);
        if (!IsIoFailure(level.problem)) shows += "told " + CodeText(level.problem) + "; ";
        break;
      }
      case ZEPSettingLevelSource::Absent:
        shows = "the level is reported to hold nothing; ";
        break;
    }
    if (!shows.empty()) problem("the level: " + shows);
    // The user's own file.
    if (loaded == S_OK) {
      figures.Note("own file: read");
      const std::string own = ShowsContent(*repository, mine, {});
      if (!own.empty()) problem("own file: " + own);
    } else {
      figures.Note("own file: failed with a code");
      if (!IsIoFailure(loaded)) problem("own file: a failed call reported as " + CodeText(loaded));
      const std::string own = ShowsContent(*repository, {}, KeysOnlyIn(mine, {}));
      if (!own.empty()) problem("own file failed with " + CodeText(loaded) + ", yet shows " + own);
      // Such a repository never saves over the file it could not read.
      if (repository->Commit(nullptr, 1) != loaded) problem("a save was not refused");
    }
    // A process started after the fault reads everything.
    auto next = ZEPMakeLayeredSettingRepository(kName, ZEPMakeSettingStorage());
    const std::string again = ShowsContent(*next, newSite, {}) + ShowsContent(*next, mine, {});
    if (ZEPSettingRepositoryLoadResultOf(*next) != S_OK || !again.empty()) {
      problem("the next load: " + again);
    }
    const std::string copy = setup.CheckCopy();
    if (!copy.empty()) problem("after the next load " + copy);
  }
  figures.Problem(kMostRuns, "", "the load never ran without a fault");
  return figures;
}

struct ReaderScenario {
  const char* name;
  std::function<SweepFigures(const FaultKind&)> sweep;
};
void PrintTo(const ReaderScenario& scenario, std::ostream* out) { *out << scenario.name; }

const ReaderScenario kReaderScenarios[] = {
    {"StorageLevelReadWithCopy",
     [](const FaultKind& kind) { return SweepStorageLevelRead(true, kind); }},
    {"StorageLevelReadFirst",
     [](const FaultKind& kind) { return SweepStorageLevelRead(false, kind); }},
    {"UserRepositoryLoad", [](const FaultKind& kind) { return SweepRepositoryLoad(kind); }},
};

class ReaderSweep : public ::testing::TestWithParam<std::tuple<ReaderScenario, FaultKind>> {};

TEST_P(ReaderSweep, EveryFaultPointReadsWholeOrFailsWithACode) {
  const auto& [scenario, kind] = GetParam();
  ExpectSweptCleanly(scenario.sweep(kind), scenario.name, kind.name);
}

INSTANTIATE_TEST_SUITE_P(Storage, ReaderSweep,
                         ::testing::Combine(::testing::ValuesIn(kReaderScenarios),
                                            ::testing::Values(kEveryCallEio, kWritesEnospc)),
                         SweepTestName<ReaderSweep::ParamType>);

}  // namespace
