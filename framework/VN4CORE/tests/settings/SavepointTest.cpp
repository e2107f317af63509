// Savepoints of the own layer (what a controller's own layer held for some
// keys, put back exactly whatever the levels show), and the change count
// that tells readers whether anything they read may have changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingSavepoint.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingMemorySettingBackend.h"
#include "ZEPTestingScriptedRepository.h"

using settingstest::IntegerEntry;
using settingstest::ReadIntegers;
using settingstest::ReadStrings;
using settingstest::StringEntry;
using settingstest::TestController;
using settingstest::WriteIntegers;
using settingstest::WriteStrings;

namespace {

constexpr char kUser[] = "/memory/user";
constexpr char kName[] = "Saved";

// Where each key's value shows from and whether the user's own layer holds
// one, as GetInfo tells.
struct Shown {
  int originLevel;
  int userModified;
  bool operator==(const Shown&) const = default;
};

// A user under one administration level, the user's own file in memory.
// The level holds Count = 1 (as the user's own), Names = "site", Printers =
// "p1" locked, Absent = "level"; the user's own file Count = 1, Names =
// "mine" and Printers = "own" (beneath the level's lock); no own Absent.
class Savepoint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, ZEPSettingStorage(_memory).Publish(_level, kName,
                                                       {{"Count", IntegerEntry({1})},
                                                        {"Names", StringEntry({"site"})},
                                                        {"Printers", StringEntry({"p1"}, true)},
                                                        {"Absent", StringEntry({"level"})}},
                                                       true, nullptr, nullptr, nullptr));
    _memory->PutFile(kUser, kName, UserFile());
    {
      const zeptesting::ScopedEnvironment layers({{"ZEPUserSettingPath", std::string(kUser)},
                                                  {"ZEPReferenceSettingPath", _level},
                                                  {"ZEPSettingAdministrationMode", std::nullopt}});
      _repository = ZEPMakeLayeredSettingRepository(kName, ZEPMakeSettingStorage(_memory));
    }
    zeptesting::InstallRepository(kName, _repository);
    _controller = std::make_unique<TestController>(kName);
  }

  static ZEPSettingLayerContent UserFile() {
    return {{"Count", IntegerEntry({1})},
            {"Names", StringEntry({"mine"})},
            {"Printers", StringEntry({"own"})}};
  }

  Shown ShownOf(const char* key) {
    ZEPSettingInfo info;
    _controller->GetInfo(key, &info, 0);
    return {info.OriginLevel, info.UserModified};
  }

  zeptesting::TemporaryDirectory _temporary;
  const std::string _level = _temporary.Sub("level");
  std::shared_ptr<zeptesting::MemorySettingBackend> _memory =
      std::make_shared<zeptesting::MemorySettingBackend>();
  std::shared_ptr<ZEPSettingRepository> _repository;
  std::unique_ptr<TestController> _controller;
  char _count[6] = "Count";
  char _names[6] = "Names";
  char _printers[9] = "Printers";
  char _absent[7] = "Absent";
  char* _keys[4] = {_count, _names, _printers, _absent};
};

constexpr int kUserLevel = ZEPSettingLevelUser;

TEST_F(Savepoint, PutsBackExactlyWhatTheOwnLayerHeldWhateverTheLevelsShow) {
  ZEPSettingSavepoint before;
  EXPECT_FALSE(before.IsSet());
  ASSERT_EQ(S_OK, _controller->SetSavepoint(_keys, 4, &before));
  EXPECT_TRUE(before.IsSet());

  // Every kind of change the keys may meet meanwhile.
  ASSERT_EQ(1, WriteIntegers(*_controller, "Count", {2}));
  ASSERT_EQ(1, WriteStrings(*_controller, "Names", {"x", "y"}));
  ASSERT_EQ(0, WriteStrings(*_controller, "Printers", {"z"}));  // the level's lock refuses it
  ASSERT_EQ(1, WriteStrings(*_controller, "Absent", {"mine too"}));
  char* count[] = {_count};
  ASSERT_EQ(S_OK, _controller->ResetToAdminValues(count, 1));
  ASSERT_EQ((Shown{0, 0}), ShownOf("Count"));

  ASSERT_EQ(S_OK, _controller->RestoreSavepoint(&before));
  EXPECT_FALSE(before.IsSet());
  // The user's own count again, although the level's is the same value; the
  // user's names; the user's printers beneath the lock; no own Absent.
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*_controller, "Count", 1));
  EXPECT_EQ((Shown{kUserLevel, 1}), ShownOf("Count"));
  EXPECT_EQ(std::vector<std::string>{"mine"}, ReadStrings(*_controller, "Names", 1));
  EXPECT_EQ((Shown{kUserLevel, 1}), ShownOf("Names"));
  EXPECT_EQ(std::vector<std::string>{"p1"}, ReadStrings(*_controller, "Printers", 1));
  EXPECT_EQ((Shown{0, 1}), ShownOf("Printers"));
  EXPECT_EQ(std::vector<std::string>{"level"}, ReadStrings(*_controller, "Absent", 1));
  EXPECT_EQ((Shown{0, 0}), ShownOf("Absent"));

  // The own layer is what its file holds: a save finds nothing to write.
  const auto records = [&] {
    std::vector<ZEPSettingFileRecord> history;
    ZEPSettingStorage(_memory).History(kUser, kName, false, 100, &history);
    return history.size();
  };
  const std::size_t saves = records();
  ASSERT_EQ(S_OK, _controller->Commit(1));
  EXPECT_EQ(saves, records());
  EXPECT_TRUE(UserFile() == _memory->File(kUser, kName));
}

TEST_F(Savepoint, APutBackKeyIsUndoneByRollbackAsAnyChangeIs) {
  ASSERT_EQ(1, WriteStrings(*_controller, "Names", {"committed"}));
  ASSERT_EQ(S_OK, _controller->Commit(0));
  ZEPSettingSavepoint before;
  ASSERT_EQ(S_OK, _controller->SetSavepoint(_keys, 2, &before));
  ASSERT_EQ(1, WriteStrings(*_controller, "Names", {"later"}));
  ASSERT_EQ(S_OK, _controller->Commit(0));
  ASSERT_EQ(S_OK, _controller->RestoreSavepoint(&before));
  EXPECT_EQ(std::vector<std::string>{"committed"}, ReadStrings(*_controller, "Names", 1));
  ASSERT_EQ(S_OK, _controller->Rollback());
  EXPECT_EQ(std::vector<std::string>{"later"}, ReadStrings(*_controller, "Names", 1));
}

TEST_F(Savepoint, BadArgumentsAndSpentSavepointsChangeNothing) {
  ZEPSettingSavepoint savepoint;
  EXPECT_EQ(E_POINTER, _controller->SetSavepoint(_keys, 4, nullptr));
  EXPECT_EQ(E_POINTER, _controller->RestoreSavepoint(nullptr));
  std::string tooLong(static_cast<std::size_t>(ZEPSettingMaxKeyBytes) + 1, 'k');
  char* withNull[] = {_count, nullptr};
  char* withTooLong[] = {_count, tooLong.data()};
  EXPECT_EQ(E_INVALIDARG, _controller->SetSavepoint(nullptr, 1, &savepoint));
  EXPECT_EQ(E_INVALIDARG, _controller->SetSavepoint(_keys, 0, &savepoint));
  EXPECT_EQ(E_INVALIDARG, _controller->SetSavepoint(withNull, 2, &savepoint));
  EXPECT_EQ(E_INVALIDARG, _controller->SetSavepoint(withTooLong, 2, &savepoint));
  EXPECT_FALSE(savepoint.IsSet());
  // An empty savepoint puts nothing back.
  ASSERT_EQ(1, WriteIntegers(*_controller, "Count", {5}));
  EXPECT_EQ(S_OK, _controller->RestoreSavepoint(&savepoint));
  EXPECT_EQ(std::vector<int>{5}, ReadIntegers(*_controller, "Count", 1));

  // Spent once: a second restore puts nothing back.
  ASSERT_EQ(S_OK, _controller->SetSavepoint(_keys, 1, &savepoint));
  ASSERT_EQ(1, WriteIntegers(*_controller, "Count", {6}));
  ASSERT_EQ(S_OK, _controller->RestoreSavepoint(&savepoint));
  ASSERT_EQ(1, WriteIntegers(*_controller, "Count", {7}));
  EXPECT_EQ(S_OK, _controller->RestoreSavepoint(&savepoint));
  EXPECT_EQ(std::vector<int>{7}, ReadIntegers(*_controller, "Count", 1));

  // A savepoint belongs to the repository it was taken from.
  ASSERT_EQ(S_OK, _controller->SetSavepoint(_keys, 1, &savepoint));
  TestController other("SavedElsewhere");
  ASSERT_EQ(1, WriteIntegers(other, "Count", {8}));
  EXPECT_EQ(E_INVALIDARG, other.RestoreSavepoint(&savepoint));
  EXPECT_EQ(std::vector<int>{8}, ReadIntegers(other, "Count", 1));
  EXPECT_TRUE(savepoint.IsSet());
}

// The change count grows with every change of what a read answers, and with
// nothing else.
TEST_F(Savepoint, TheChangeCountGrowsWithEveryChangeOfWhatReadsAnswer) {
  ZEPSettingSavepoint savepoint;
  char* names[] = {_names};
  struct Step {
    const char* name;
    std::function<void()> run;
    bool changes;
  } steps[] = {
      {"read", [&] { ReadStrings(*_controller, "Names", 1); }, false},
      {"write", [&] { WriteStrings(*_controller, "Names", {"n"}); }, true},
      {"refused write", [&] { WriteStrings(*_controller, "Printers", {"n"}); }, false},
      {"lock", [&] { _controller->Lock("Names"); }, true},
      {"unlock", [&] { _controller->Unlock("Names"); }, true},
      {"information", [&] { ShownOf("Names"); }, false},
      {"savepoint", [&] { _controller->SetSavepoint(names, 1, &savepoint); }, false},
      {"write again", [&] { WriteStrings(*_controller, "Names", {"m"}); }, true},
      {"put back", [&] { _controller->RestoreSavepoint(&savepoint); }, true},
      {"put back, spent", [&] { _controller->RestoreSavepoint(&savepoint); }, false},
      {"reset", [&] { _controller->ResetToAdminValues(names, 1); }, true},
      {"reset of nothing", [&] { _controller->ResetToAdminValues(names, 1); }, false},
      {"rollback", [&] { _controller->Rollback(); }, true},
      {"commit", [&] { _controller->Commit(0); }, false},
      {"rollback of nothing", [&] { _controller->Rollback(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const unsigned long long before = _controller->GetChangeCount();
    step.run();
    if (step.changes) {
      EXPECT_LT(before, _controller->GetChangeCount());
    } else {
      EXPECT_EQ(before, _controller->GetChangeCount());
    }
  }
  // Every controller over the name sees the same count.
  const TestController second(kName);
  EXPECT_EQ(_controller->GetChangeCount(), second.GetChangeCount());
}

}  // namespace
