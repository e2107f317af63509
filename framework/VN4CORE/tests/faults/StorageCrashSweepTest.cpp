// The storage killed at every file call of a save or publish: run N runs
// the operation in a child process that ends at its Nth call, as a process
// killed at that moment would (the calls before it made, nothing after).
// The file must then hold the old content or the new one, whole; a journal
// the killed save left must be rolled back by the next read, and that read
// itself is swept over every call it makes: failing any of them gives a
// code or the old content, never a mix. Afterwards the same operation
// succeeds. A killed publisher leaves its lock, which is cleared by hand as
// its message says; that is counted, not refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FaultSweepSupport.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingFileFaults.h"
#include "ZEPTestingTemporaryDirectory.h"

using namespace faultsweep;
using zeptesting::FileFaultAction;
using zeptesting::FileFaultPlan;
using zeptesting::FileFaultScope;
using zeptesting::TemporaryDirectory;

namespace {

constexpr std::size_t kMostRuns = 5000;

enum class ChildEnd { Completed, CompletedWithFailure, Killed, Other };

// Runs `operation` in a child process that ends at its `n`th file call;
// *call receives that call.
ChildEnd RunKilledAt(std::size_t n, const std::function<HRESULT()>& operation, std::string* call) {
  int report[2];
  if (pipe(report) != 0) return ChildEnd::Other;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return ChildEnd::Other;
  }
  if (child == 0) {
    close(report[0]);
    HRESULT hr;
    {
      FileFaultScope fault(
          FileFaultPlan{n, 0, zeptesting::kEveryFileCall, FileFaultAction::EndProcess, report[1]});
      hr = operation();
    }
    _exit(hr == S_OK ? 0 : 1);
  }
  close(report[1]);
  call->clear();
  char buffer[256];
  for (;;) {
    const ssize_t got = read(report[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    call->append(buffer, static_cast<std::size_t>(got));
  }
  close(report[0]);
  while (!call->empty() && call->back() == '\n') call->pop_back();
  if (call->empty()) *call = "none";
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return ChildEnd::Other;
  switch (WEXITSTATUS(status)) {
    case 0:
      return ChildEnd::Completed;
    case 1:
      return ChildEnd::CompletedWithFailure;
    case zeptesting::kFileFaultEndStatus:
      return ChildEnd::Killed;
    default:
      return ChildEnd::Other;
  }
}

struct CrashScenario {
  const char* name;
  bool level;
  bool existing;
};

void PrintTo(const CrashScenario& scenario, std::ostream* out) { *out << scenario.name; }

const CrashScenario kCrashScenarios[] = {
    {"UserWriteExisting", false, true},
    {"UserWriteFirst", false, false},
    {"PublishExisting", true, true},
};

class CrashSweep : public ::testing::TestWithParam<CrashScenario> {};

TEST_P(CrashSweep, AKilledOperationLeavesOneVersionWholeAndTheNextSucceeds) {
  const CrashScenario& scenario = GetParam();
  const ZEPSettingLayerContent before = scenario.existing ? OldContent() : ZEPSettingLayerContent();
  const std::int64_t beforeVersion = scenario.existing ? 1 : 0;
  const ZEPSettingLayerContent after = NewContent();
  const std::vector<ZEPSettingChange> changes = ChangesBetween(before, after);
  auto directoryOf = [&](const std::string& root) {
    return root + (scenario.level ? "/site/level" : "/home/settings");
  };
  auto save = [&](const std::string& directory, const std::vector<ZEPSettingChange>& what) {
    auto storage = ZEPMakeSettingStorage();
    return scenario.level
               ? storage->Publish(directory, kName, what, false, nullptr, nullptr, nullptr)
               : storage->Write(directory, kName, what, false, nullptr);
  };
  auto readBack = [&](const std::string& directory) {
    return scenario.level ? ReadLevelFile(directory) : ReadUserFile(directory);
  };
  auto prepare = [&](const std::string& root) {
    if (scenario.existing) {
      ASSERT_EQ(S_OK, save(directoryOf(root), ChangesBetween({}, before)));
    }
  };
  auto holds = [](const FileState& state, const ZEPSettingLayerContent& content,
                  std::int64_t version) {
    return (state.read == S_OK || (state.read == S_FALSE && content.empty())) &&
           state.content == content && state.version == version;
  };
  SweepFigures figures;
  SweepFigures reads;
  for (std::size_t n = 1; n <= kMostRuns; ++n) {
    TemporaryDirectory root("zep-crash");
    const std::string directory = directoryOf(root.Path());
    prepare(root.Path());
    std::string call;
    const ChildEnd end = RunKilledAt(
        n, [&] { return save(directory, changes); }, &call);
    if (end == ChildEnd::Completed) {
      figures.points = n - 1;
      if (!holds(readBack(directory), after, beforeVersion + 1)) {
        figures.Problem(n, call, "completed without the new content");
      }
      break;
    }
    if (end != ChildEnd::Killed) {
      figures.Problem(
          n, call,
          end == ChildEnd::Other ? "the child crashed or was not made" : "the child's save failed");
      continue;
    }
    const std::string file = ZEPSQLiteSettingFilePath(directory, kName);
    const bool hotJournal = Exists(file + "-journal");
    if (hotJournal) {
      figures.Count("killed, leaving a journal", call);
      // The next read, failed at each of its calls in turn, on a copy of
      // what the killed save left: the old content, whole, or a code.
      for (std::size_t m = 1; m <= kMostRuns; ++m) {
        TemporaryDirectory copy("zep-crash-read");
        std::filesystem::copy(directory, copy.Path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        FileState state;
        bool injected;
        std::string readCall;
        {
          FileFaultScope fault(FileFaultPlan{m, EIO, zeptesting::kEveryFileCall});
          state = ReadUserFile(copy.Path());
          fault.Disarm();
          injected = fault.Injected();
          readCall = fault.InjectedCall();
        }
        if (!injected) {
          reads.points += m - 1;
          if (!holds(state, before, beforeVersion)) {
            figures.Problem(n, call,
                            "the read with no fault gave " + CodeText(state.read) + ", " +
                                ContentText(state.content));
          }
          break;
        }
        if (ZEP_SUCCEEDED(state.read)) {
          reads.Count("read the old content", readCall);
          if (!holds(state, before, beforeVersion)) {
            figures.Problem(n, call,
                            "a read failing " + readCall + " gave " +
                                StateText(state.read, state.version, state.content));
          }
        } else {
          reads.Count("failed with a code", readCall);
          if (!IsIoFailure(state.read)) {
            figures.Problem(n, call,
                            "a read failing " + readCall + " reported " + CodeText(state.read));
          }
          if (!state.content.empty()) {
            figures.Problem(n, call, "a failed read failing " + readCall + " handed out content");
          }
        }
        // Whatever that read did, the next one rolls back to the old content.
        // (A journal the save was killed before filling is no hot journal:
        // SQLite leaves it to the next writer, which the retry below is.)
        const FileState next = ReadUserFile(copy.Path());
        if (!holds(next, before, beforeVersion)) {
          figures.Problem(n, call,
                          "after a read failing " + readCall + " the next read gave " +
                              CodeText(next.read) + ", " + ContentText(next.content));
        }
      }
    }
    const FileState state = readBack(directory);
    const bool old = holds(state, before, beforeVersion);
    const bool landed = holds(state, after, beforeVersion + 1);
    if (!hotJournal) {
      figures.Count(landed ? "killed, new content whole" : "killed, old content whole", call);
    }
    if (!(old || landed) || (hotJournal && !old)) {
      figures.Problem(n, call,
                      "the file holds " + StateText(state.read, state.version, state.content));
    }
    const std::string lock = ZEPSettingStorage().LockFilePath(directory, kName);
    if (scenario.level && Exists(lock)) {
      // A killed publisher's lock is cleared by hand, as its message says.
      figures.Note("left its lock");
      std::remove(lock.c_str());
    }
    const HRESULT retried = save(directory, changes);
    const FileState afterRetry = readBack(directory);
    if (retried != S_OK || afterRetry.read != S_OK || afterRetry.content != after) {
      figures.Problem(
          n, call,
          "the next save gave " + CodeText(retried) + ", " + ContentText(afterRetry.content));
    }
    for (const std::string& name : Entries(directory)) {
      if (name == std::string(kName) + ".zepsettings") continue;
      if (!scenario.level) {
        figures.Problem(n, call, "after the next save the directory holds " + name);
        continue;
      }
      // A killed publisher's files: the lock's temporary name holds the
      // killed process's number, so no other process takes it again.
      std::string left;
      for (char c : name.substr(name.find(".zepsettings"))) {
        if (c < '0' || c > '9')
          left += c;
        else if (left.empty() || left.back() != '#')
          left += '#';
      }
      figures.Note("left " + left);
    }
  }
  figures.Report(std::string(scenario.name) + " (killed)");
  if (reads.points > 0) reads.Report(std::string(scenario.name) + " (reads after a kill)");
  EXPECT_GT(figures.points, 0u);
  std::string problems;
  for (std::size_t i = 0; i < figures.problems.size() && i < 25; ++i) {
    problems += "\n  " + figures.problems[i];
  }
  EXPECT_TRUE(figures.problems.empty()) << figures.problems.size() << " problems:" << problems;
}

INSTANTIATE_TEST_SUITE_P(Storage, CrashSweep, ::testing::ValuesIn(kCrashScenarios),
                         [](const ::testing::TestParamInfo<CrashScenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
