// Several processes over one repository file: concurrent saves lose nothing,
// and a process killed in the middle of a save leaves a readable file with
// whole saves only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"

using settingstest::ReadIntegers;
using settingstest::ReadStrings;
using settingstest::TestController;
using settingstest::WriteIntegers;
using settingstest::WriteStrings;

namespace {

class MultiProcess : public ::testing::Test {
 protected:
  std::shared_ptr<ZEPSettingRepository> Load() {
    return ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
  }

  zeptesting::TemporaryDirectory _temporary;
  zeptesting::ScopedEnvironment _userPath{"ZEPUserSettingPath", _temporary.Sub("user")};
  zeptesting::ScopedEnvironment _reference{"ZEPReferenceSettingPath", std::nullopt};
  zeptesting::ScopedEnvironment _mode{"ZEPSettingAdministrationMode", std::nullopt};
};

constexpr int kRounds = 60;

// Runs in a child: its own working set, made after the fork.
int SaveOwnKeys(int child) {
  TestController controller("Printers");
  const std::string current = "Current" + std::to_string(child);
  for (int round = 0; round < kRounds; ++round) {
    const std::string each = "Child" + std::to_string(child) + "Round" + std::to_string(round);
    if (WriteIntegers(controller, current.c_str(), {round}) != 1) return 2;
    if (WriteIntegers(controller, each.c_str(), {round}) != 1) return 3;
    if (controller.Commit(1) != S_OK) return 4;
  }
  return 0;
}

TEST_F(MultiProcess, TwoProcessesSavingDifferentKeysLoseNothing) {
  constexpr int kChildren = 2;
  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(SaveOwnKeys(child));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
  }
  auto repository = Load();
  for (int child = 0; child < kChildren; ++child) {
    SCOPED_TRACE(child);
    EXPECT_EQ(std::vector<int>{kRounds - 1},
              ReadIntegers(*repository, ("Current" + std::to_string(child)).c_str(), 1));
    for (int round = 0; round < kRounds; ++round) {
      const std::string each = "Child" + std::to_string(child) + "Round" + std::to_string(round);
      EXPECT_EQ(std::vector<int>{round}, ReadIntegers(*repository, each.c_str(), 1)) << each;
    }
  }
}

constexpr int kListSize = 300;

// Every save writes the round number into every key, so a whole save shows
// one number everywhere.
[[noreturn]] void SaveForever() {
  TestController controller("Printers");
  for (int round = 1;; ++round) {
    const std::string text = "round " + std::to_string(round) + " \xE2\x9C\x93";
    WriteIntegers(controller, "Count", {round});
    WriteStrings(controller, "List", std::vector<std::string>(kListSize, text));
    WriteStrings(controller, "Single", {text});
    controller.Commit(1);
  }
}

TEST_F(MultiProcess, AProcessKilledWhileSavingLeavesWholeSaves) {
  const std::string path = ZEPSQLiteSettingFilePath(_temporary.Sub("user"), "Printers");
  const int delays[] = {5, 20, 40, 75, 120, 3, 60};
  int killedAfterASave = 0;
  for (int delay : delays) {
    SCOPED_TRACE(delay);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) SaveForever();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ASSERT_EQ(0, kill(pid, SIGKILL));
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));

    if (settingstest::FileMode(path) == ~0u) continue;  // killed before its first save
    // Read straight from the file as it is now: the parent never acquires the
    // repository, so no cached working set answers for the file, and the
    // children never inherit one.
    ZEPSettingLayerContent content;
    const HRESULT read =
        ZEPMakeSettingStorage()->Read(_temporary.Sub("user"), "Printers", &content);
    // The file opened: the interrupted save was rolled back, not reported.
    ASSERT_EQ(S_OK, read);
    auto count = content.find("Count");
    if (count == content.end()) {
      // The file exists but no save committed yet: it holds nothing at all.
      EXPECT_TRUE(content.empty());
      continue;
    }
    ++killedAfterASave;
    ASSERT_TRUE(count->second.value.has_value());
    ASSERT_EQ(1u, count->second.value->integers.size());
    const std::string text =
        "round " + std::to_string(count->second.value->integers[0]) + " \xE2\x9C\x93";
    ASSERT_TRUE(content["List"].value.has_value());
    EXPECT_EQ(std::vector<std::string>(kListSize, text), content["List"].value->strings);
    ASSERT_TRUE(content["Single"].value.has_value());
    EXPECT_EQ(std::vector<std::string>{text}, content["Single"].value->strings);
    auto repository = Load();
    // And the file takes the next save.
    ASSERT_EQ(1, WriteIntegers(*repository, "AfterKill", {delay}));
    EXPECT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  }
  EXPECT_GT(killedAfterASave, 0);
}

}  // namespace
