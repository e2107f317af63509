// The working set in memory: sharing by name, the rollback point, resets,
// locks and information, the registry, threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPMetaClass.h"
#include "ZEPTestingScriptedRepository.h"

using settingstest::ReadIntegers;
using settingstest::ReadString;
using settingstest::ReadStrings;
using settingstest::TestController;
using settingstest::WriteIntegers;
using settingstest::WriteStrings;

namespace {

// Every test here works in memory: no settings directory at all (nor a
// configuration directory or a home to find one in).
class WorkingSet : public ::testing::Test {
 protected:
  // These members are set up before the test body runs and destroyed after its local controllers,
  // so each controller lives wholly within this environment.
  zeptesting::ScopedEnvironment _user{{{"ZEPUserSettingPath", std::nullopt},
                                       {"XDG_CONFIG_HOME", std::nullopt},
                                       {"HOME", std::nullopt}}};
  zeptesting::ScopedEnvironment _reference{"ZEPReferenceSettingPath", std::nullopt};
  zeptesting::ScopedEnvironment _mode{"ZEPSettingAdministrationMode", std::nullopt};
};

// The name alone decides what is shared: a write through one controller is visible through the
// other at once, with no commit between them.
TEST_F(WorkingSet, ControllersOverOneNameShareIt) {
  TestController first("Shared");
  TestController second("Shared");
  TestController other("Other");
  EXPECT_STREQ("Shared", first.GetRepositoryName());
  ASSERT_EQ(1, WriteIntegers(first, "Count", {3}));
  EXPECT_EQ(std::vector<int>{3}, ReadIntegers(second, "Count", 1));
  EXPECT_EQ(std::nullopt, ReadIntegers(other, "Count", 1));
  EXPECT_EQ(ZEPAcquireSettingRepository("Shared"), ZEPAcquireSettingRepository("Shared"));
}

TEST_F(WorkingSet, RollbackReturnsToTheLastCommit) {
  TestController controller("Rollback");
  ASSERT_EQ(1, WriteIntegers(controller, "Kept", {1}));
  ASSERT_EQ(1, WriteStrings(controller, "Changed", {"before"}));
  // No value is ever written under this key, so the lock has to survive the rollback on its own.
  ASSERT_EQ(0, controller.Lock("Locked"));
  // Commit(0) sets the rollback point without saving, which is why it succeeds with no settings
  // directory; Commit(1) fails in this fixture, as a later test shows.
  ASSERT_EQ(S_OK, controller.Commit(0));

  ASSERT_EQ(1, WriteStrings(controller, "Changed", {"after", "more"}));
  ASSERT_EQ(1, WriteIntegers(controller, "Added", {5}));
  ASSERT_EQ(0, controller.Unlock("Locked"));
  // A null list with a count of 0 resets all the keys, including Kept, which was not touched since
  // the commit.
  ASSERT_EQ(S_OK, controller.ResetToAdminValues(nullptr, 0));
  EXPECT_EQ(std::nullopt, ReadIntegers(controller, "Kept", 1));

  ASSERT_EQ(S_OK, controller.Rollback());
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(controller, "Kept", 1));
  EXPECT_EQ(std::vector<std::string>{"before"}, ReadStrings(controller, "Changed", 1));
  EXPECT_EQ(std::nullopt, ReadIntegers(controller, "Added", 1));
  ZEPSettingInfo info;
  controller.GetInfo("Locked", &info, 0);
  EXPECT_EQ(1, info.Locked);

  // Without a commit in between, a second rollback changes nothing.
  ASSERT_EQ(1, WriteIntegers(controller, "Added", {6}));
  ASSERT_EQ(S_OK, controller.Rollback());
  ASSERT_EQ(S_OK, controller.Rollback());
  EXPECT_EQ(std::nullopt, ReadIntegers(controller, "Added", 1));
}

// A key read again and again answers what the layer holds now: after every
// kind of change of it, and when the caller's buffer holding the key's name
// is reused for another key.
TEST_F(WorkingSet, ReadsAskedAgainAnswerWhatTheLayerHoldsNow) {
  TestController controller("ReadAgain");
  // One buffer serves all the reads, so the key's address never changes while its text does. An
  // answer remembered by address alone would be wrong as soon as the text becomes Second.
  char key[16] = "First";
  ASSERT_EQ(1, WriteStrings(controller, "First", {"one"}));
  ASSERT_EQ(1, WriteStrings(controller, "Second", {"two"}));
  ASSERT_EQ(S_OK, controller.Commit(0));
  struct Step {
    const char* name;
    const char* key;  // copied into the one buffer the reads use
    std::function<void()> change;
    std::optional<std::string> expected;
  };
  // The steps build on one another, so their order matters. Second goes from two to 2, back to two
  // by rollback, then to nothing by the reset. The reset also drops First, which is next written
  // as an integer; a single-string read of that gives nullopt, until the last rollback brings back
  // the committed "one".
  const Step steps[] = {
      {"first read", "First", [] {}, "one"},
      {"read again", "First", [] {}, "one"},
      {"the buffer now names another key", "Second", [] {}, "two"},
      {"written", "Second", [&] { WriteStrings(controller, "Second", {"2"}); }, "2"},
      {"rolled back", "Second", [&] { controller.Rollback(); }, "two"},
      {"reset", "Second", [&] { controller.ResetToAdminValues(nullptr, 0); }, std::nullopt},
      {"written as integers", "First", [&] { WriteIntegers(controller, "First", {1}); },
       std::nullopt},
      {"rolled back again", "First", [&] { controller.Rollback(); }, "one"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The change comes before the reads and, from the second step on, after earlier reads of the
    // same layer, so a remembered answer would be out of date here.
    step.change();
    std::snprintf(key, sizeof key, "%s", step.key);
    // Twice: the second read may be answered from what the first resolved.
    EXPECT_EQ(step.expected, ReadString(controller, key));
    EXPECT_EQ(step.expected, ReadString(controller, key));
  }
}

TEST_F(WorkingSet, ResetDropsNamedKeysAndSettingNamesButKeepsLocks) {
  TestController controller("Reset");
  char setting[] = "Dirs";
  char countKey[] = "DirsCount";
  char listKey[] = "DirsList";
  // One setting name, Dirs, stands for two stored keys; nothing is written under Dirs itself.
  char* table[] = {setting, countKey, listKey, nullptr};
  ZEPSysParamMap* head = nullptr;
  ZEPSysParamMap map(&head, table);
  // This list is what leads the reset from the name Dirs to DirsCount and DirsList. Path is not in
  // it and is reset as a plain key.
  controller.SetParamMapList(head);

  ASSERT_EQ(1, WriteIntegers(controller, "DirsCount", {1}));
  ASSERT_EQ(1, WriteStrings(controller, "DirsList", {"d"}));
  ASSERT_EQ(1, WriteStrings(controller, "Path", {"p"}));
  ASSERT_EQ(1, WriteStrings(controller, "Other", {"o"}));
  ASSERT_EQ(0, controller.Lock("Path"));

  char dirsName[] = "Dirs";
  char pathName[] = "Path";
  // The null in the middle is skipped and does not end the list: Path comes after it and is still
  // reset, because the count of 3 sets the length.
  char* names[] = {dirsName, nullptr, pathName};
  ASSERT_EQ(S_OK, controller.ResetToAdminValues(names, 3));
  EXPECT_EQ(std::nullopt, ReadIntegers(controller, "DirsCount", 1));
  EXPECT_EQ(std::nullopt, ReadStrings(controller, "DirsList", 1));
  EXPECT_EQ(std::nullopt, ReadString(controller, "Path"));
  EXPECT_EQ("o", ReadString(controller, "Other"));
  ZEPSettingInfo info;
  // The value is gone, so the key reports a default, yet the lock set before the reset is still
  // there.
  EXPECT_EQ(ZEP_S_DEFAULT_VALUE, controller.GetInfo("Path", &info, 0));
  EXPECT_EQ(1, info.Locked);

  // A negative count is refused with a failure code, and Other keeps its value.
  EXPECT_LT(controller.ResetToAdminValues(names, -1), 0);
  EXPECT_EQ("o", ReadString(controller, "Other"));
}

TEST_F(WorkingSet, LocksAndInformationOfTheUsersOwnLayer) {
  TestController controller("Info");
  ZEPSettingInfo info;
  // An unknown key is no error: the call answers with its own success code and describes a default
  // that nobody set or locked.
  EXPECT_EQ(ZEP_S_DEFAULT_VALUE, controller.GetInfo("Missing", &info, 0));
  EXPECT_EQ(ZEPSettingOriginDefault, info.Origin);
  EXPECT_EQ(ZEPSettingLevelNone, info.OriginLevel);
  EXPECT_EQ(0, info.Locked);
  EXPECT_EQ(0, info.UserModified);

  ASSERT_EQ(1, WriteStrings(controller, "Value", {"v"}));
  ASSERT_EQ(0, controller.Lock("Value"));
  ASSERT_EQ(0, controller.Lock("Value"));  // locking twice is no failure
  EXPECT_EQ(0, controller.GetInfo("Value", &info, 0));
  EXPECT_EQ(ZEPSettingOriginUser, info.Origin);
  EXPECT_EQ(ZEPSettingLevelUser, info.OriginLevel);
  EXPECT_EQ(1, info.Locked);
  EXPECT_EQ(ZEPSettingLevelUser, info.LockLevel);
  EXPECT_EQ(1, info.UserModified);
  // The user's own lock refuses nothing to the user.
  EXPECT_EQ(1, WriteStrings(controller, "Value", {"w"}));

  // Locks are not counted. Value was locked twice, and this single unlock clears it, as the
  // information read below confirms.
  ASSERT_EQ(0, controller.Unlock("Value"));
  // Unlocking a key that holds no lock succeeds too, so callers need not ask first.
  ASSERT_EQ(0, controller.Unlock("Never locked"));
  // The information record is optional; the result alone tells a key with a value (0) from one
  // that has none (ZEP_S_DEFAULT_VALUE).
  EXPECT_EQ(0, controller.GetInfo("Value", nullptr, 0));
  EXPECT_EQ(0, controller.GetInfo("Value", &info, 0));
  EXPECT_EQ(0, info.Locked);
  EXPECT_EQ(ZEPSettingLevelNone, info.LockLevel);

  // A null key, unlike an unknown one, is a failure in all three calls.
  EXPECT_LT(controller.GetInfo(nullptr, &info, 0), 0);
  EXPECT_LT(controller.Lock(nullptr), 0);
  EXPECT_LT(controller.Unlock(nullptr), 0);
}

TEST_F(WorkingSet, WithoutADirectoryItWorksInMemoryAndSavingSaysWhy) {
  TestController controller("NoDirectory");
  // Having no directory does not count as a load failure; it is reported only when something is to
  // be saved.
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResult("NoDirectory"));
  ASSERT_EQ(1, WriteIntegers(controller, "Key", {1}));
  // Commit(1) also saves, and that part fails here. The rollback point is made all the same: Key
  // is 1 at this call, becomes 2 below, and the rollback returns it to 1.
  EXPECT_EQ(ZEP_E_NO_SETTINGS_DIRECTORY, controller.Commit(1));
  EXPECT_EQ(ZEP_E_NO_SETTINGS_DIRECTORY, controller.SaveRepository(nullptr));
  EXPECT_EQ(ZEP_E_NO_SETTINGS_DIRECTORY, controller.SaveRepository("Elsewhere"));
  // The commit still made the rollback point.
  ASSERT_EQ(1, WriteIntegers(controller, "Key", {2}));
  ASSERT_EQ(S_OK, controller.Rollback());
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(controller, "Key", 1));
}

// A name with a separator or a control character, a dot name or an empty one is refused for
// loading and saving, but its controller still reads and writes in memory.
TEST_F(WorkingSet, NamesThatAreNotPlainWorkInMemoryOnly) {
  const char* names[] = {"../escape", "a/b", "..", ".", "", "tab\tname"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TestController controller(name);
    EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME, ZEPSettingRepositoryLoadResult(name));
    ASSERT_EQ(1, WriteIntegers(controller, "Key", {1}));
    EXPECT_EQ(std::vector<int>{1}, ReadIntegers(controller, "Key", 1));
    // The fixture has no settings directory either, so this code shows that a bad name is reported
    // ahead of the missing directory.
    EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME, controller.SaveRepository(nullptr));
  }
  // A null name is taken as the empty one, which is not plain, so it meets the same refusal.
  TestController controller(nullptr);
  EXPECT_STREQ("", controller.GetRepositoryName());
  EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME, controller.Commit(1));

  // The target of a save is checked like a controller's own name, even when the controller's name
  // is plain.
  TestController plain("Plain");
  for (const char* target : {"../up", "sub/dir", "..", "/abs"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME, plain.SaveRepository(target));
  }
}

// All threads share one repository, but each writes a key of its own. A read straight after a
// write must therefore return exactly that pair, whatever the other threads write or commit
// meanwhile.
TEST_F(WorkingSet, ManyThreadsWriteAndReadAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 500;
  std::vector<std::thread> threads;
  // Threads count their mismatches here and the main thread checks the total once, after joining
  // them.
  std::atomic<int> mismatches{0};
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing `t`; the counter
    // can be a reference because the threads are joined before it goes out of scope.
    threads.emplace_back([t, &mismatches] {
      TestController controller("Threads");
      const std::string key = "Key" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        if (WriteIntegers(controller, key.c_str(), {t, round}) != 1) ++mismatches;
        auto values = ReadIntegers(controller, key.c_str(), 2);
        // The test for an empty result must come first, since reading through an empty optional is
        // undefined.
        if (!values || (*values)[0] != t || (*values)[1] != round) ++mismatches;
        // Commits at rounds 0, 50 and so on up to 450, which is 10 for each thread and 80 in all,
        // so commits overlap with the writes of other threads.
        if (round % 50 == 0) controller.Commit(0);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(0, mismatches.load());
  // A controller made after the threads have ended must find the last round of each: thread 3
  // leaves {3, 499} under Key3.
  TestController controller("Threads");
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ((std::vector<int>{t, kRounds - 1}),
              ReadIntegers(controller, ("Key" + std::to_string(t)).c_str(), 2));
  }
}

TEST_F(WorkingSet, InstallingAnswersTheNewRepositoryToLaterControllers) {
  TestController before("Installed");
  ASSERT_EQ(1, WriteIntegers(before, "Key", {1}));
  auto scripted = std::make_shared<zeptesting::ScriptedRepository>();
  // Installing hands back the repository that was registered under the name until now, the one
  // `before` wrote to.
  auto replaced = zeptesting::InstallRepository("Installed", scripted);
  EXPECT_EQ(ZEPAcquireSettingRepository("Installed"), scripted);
  ASSERT_NE(nullptr, replaced);
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*replaced, "Key", 1));

  TestController after("Installed");
  ASSERT_EQ(1, WriteIntegers(after, "Key", {2}));
  EXPECT_EQ(std::vector<int>{2}, scripted->Integers("Key"));
  // A controller holds on to the repository it was made with, so a test has to install its own
  // before it creates the controllers meant to use it.
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(before, "Key", 1));  // keeps its repository

  // Installing null takes the current repository out and returns it; for a name that has none, the
  // answer is null.
  EXPECT_EQ(scripted, zeptesting::InstallRepository("Installed", nullptr));
  EXPECT_EQ(nullptr, zeptesting::InstallRepository("Never made", nullptr));
  // With nothing registered, this controller gets a new, empty repository, and sees neither the 1
  // nor the 2 written before.
  TestController fresh("Installed");
  EXPECT_EQ(std::nullopt, ReadIntegers(fresh, "Key", 1));
}

// The library's dynamic symbols, demangled: "TYPE NAME" per symbol, defined
// ones with their type letter, undefined ones as "U" or "w".
std::vector<std::string> DynamicSymbols() {
  std::vector<std::string> symbols;
  // The library's path is a string literal from the build, joined into the command at compile
  // time. nm lists the dynamic table (-D) with demangled names (-C).
  FILE* pipe = popen("nm -D -C '" VN4CORE_LIBRARY_FILE "' 2>/dev/null", "r");
  if (pipe == nullptr) return symbols;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Defined: "ADDRESS TYPE NAME"; undefined: "                 TYPE NAME".
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const std::size_t space = text.find(' ', start);
    // A first word one character long is the type letter of an undefined symbol, so "   U malloc"
    // gives "U malloc". Otherwise it is an address and is cut off: "00001234 T Name" gives "T
    // Name".
    symbols.push_back(space == start + 1 ? text.substr(start) : text.substr(space + 1));
  }
  pclose(pipe);
  return symbols;
}

// Installing a repository is the test programs' own: the production library
// defines no test seam, and refers to the one receiver of its slots only
// weakly, so that no other program can reach them.
TEST_F(WorkingSet, TheLibraryExportsNoTestSeam) {
  const std::vector<std::string> symbols = DynamicSymbols();
  // Without this check, a failing nm would show only as a missing receiver at the end, not as the
  // real cause.
  ASSERT_FALSE(symbols.empty()) << "nm could not read " << VN4CORE_LIBRARY_FILE;
  bool receiverSeen = false;
  for (const std::string& symbol : symbols) {
    // Skips the type letter and the space after it.
    const std::string name = symbol.substr(2);
    // The receiver's own name contains ZEPTesting, so it has to be handled before the general
    // checks and left out of them. The letter "w" stands for a weak symbol that is not defined
    // here, where a strong reference would be "U".
    if (name == "ZEPTestingReceiveRepositorySlots") {
      EXPECT_EQ("w", symbol.substr(0, 1)) << "the receiver must stay a weak reference";
      receiverSeen = true;
      continue;
    }
    // The search is case-sensitive, so the namespace and the name prefix each need a check.
    EXPECT_EQ(std::string::npos, name.find("zeptesting")) << symbol;
    EXPECT_EQ(std::string::npos, name.find("ZEPTesting")) << symbol;
  }
  // The weak check runs only when the symbol is met, so its absence must fail the test as well.
  EXPECT_TRUE(receiverSeen);
}

TEST_F(WorkingSet, MetaObjectDescribesTheControllerBase) {
  ZEPMetaClass* meta = ZEPSysSettingController::MetaObject();
  ASSERT_NE(nullptr, meta);
  // Repeated calls return the same object, which lets the base class be compared by address below.
  EXPECT_EQ(meta, ZEPSysSettingController::MetaObject());
  EXPECT_STREQ("ZEPSysSettingController", meta->GetClassName());
  EXPECT_EQ(ZEPTypeOfClassImplementation, meta->GetTypeOfClass());
  EXPECT_EQ(ZEPEventSubscriber::MetaObject(), meta->GetBaseMeta());
  EXPECT_STREQ("ZEPNull", meta->GetExtendedClassName());
  EXPECT_STREQ("ZEPOLApplicationFrame", meta->GetFrameworkName());
  // Compared with sizeof rather than a number, so a change to the class's fields needs no change
  // here.
  EXPECT_EQ(sizeof(ZEPSysSettingController), meta->GetInstanceSize());
  EXPECT_EQ(1, meta->IsAKindOf("ZEPEventSubscriber"));
}

}  // namespace
