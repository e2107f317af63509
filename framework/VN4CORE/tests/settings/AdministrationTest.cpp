// Administration levels: precedence, locks, refusals, what GetInfo reports,
// and the administration mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingScriptedRepository.h"

using settingstest::IntegerEntry;
using settingstest::LockOnlyEntry;
using settingstest::ReadIntegers;
using settingstest::WriteIntegers;
using settingstest::WriteRepositoryFile;
using zeptesting::TemporaryDirectory;

namespace {

constexpr int kLevel0 = 100;
constexpr int kLevel1 = 101;
constexpr int kUser = 102;

struct LayerEntry {
  std::optional<int> value;
  bool locked = false;
};

struct AdminCase {
  const char* name;
  LayerEntry level0, level1, user;
  std::optional<int> visible;  // the value read
  long infoResult;
  ZEPSettingOrigin origin;
  int originLevel;
  int lockLevel;  // ZEPSettingLevelNone: not locked
  int userModified;
  bool userMayChange;  // writes answer 1, Lock/Unlock 0; else 0 and E_ACCESSDENIED
};

constexpr int kNone = ZEPSettingLevelNone;
constexpr int kUserLevel = ZEPSettingLevelUser;
const LayerEntry kEmpty{};

// clang-format off
const AdminCase kCases[] = {
    {"user value only", kEmpty, kEmpty, {kUser}, kUser, S_OK, ZEPSettingOriginUser, kUserLevel,
     kNone, 1, true},
    {"level 1 value only", kEmpty, {kLevel1}, kEmpty, kLevel1, ZEP_S_ADMIN_VALUE,
     ZEPSettingOriginAdmin, 1, kNone, 0, true},
    {"most authoritative value without a user value", {kLevel0}, {kLevel1}, kEmpty, kLevel0,
     ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 0, kNone, 0, true},
    {"user value over unlocked levels", {kLevel0}, {kLevel1}, {kUser}, kUser, S_OK,
     ZEPSettingOriginUser, kUserLevel, kNone, 1, true},
    {"level 1 lock over the user", kEmpty, {kLevel1, true}, {kUser}, kLevel1, ZEP_S_ADMIN_VALUE,
     ZEPSettingOriginAdmin, 1, 1, 1, false},
    {"most authoritative lock wins", {kLevel0, true}, {kLevel1, true}, {kUser}, kLevel0,
     ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 0, 0, 1, false},
    {"the locking level's value over a higher unlocked one", {kLevel0}, {kLevel1, true}, {kUser},
     kLevel1, ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 1, 1, 1, false},
    {"a lock without a value falls back to the levels", {std::nullopt, true}, {kLevel1}, {kUser},
     kLevel1, ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 1, 0, 1, false},
    {"a lock without any level value shows no value", {std::nullopt, true}, kEmpty, {kUser},
     std::nullopt, ZEP_S_DEFAULT_VALUE, ZEPSettingOriginDefault, kNone, 0, 1, false},
    {"nothing anywhere", kEmpty, kEmpty, kEmpty, std::nullopt, ZEP_S_DEFAULT_VALUE,
     ZEPSettingOriginDefault, kNone, kNone, 0, true},
    {"the user's own lock refuses nothing", kEmpty, {kLevel1}, {std::nullopt, true}, kLevel1,
     ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 1, kUserLevel, 0, true},
};
// clang-format on

ZEPSettingLayerContent Layer(const LayerEntry& entry) {
  ZEPSettingLayerContent layer;
  if (entry.value) {
    layer["K"] = IntegerEntry({*entry.value}, entry.locked);
  } else if (entry.locked) {
    layer["K"] = LockOnlyEntry();
  }
  layer["Other"] = IntegerEntry({1});  // every file holds something else too
  return layer;
}

class Administration : public ::testing::Test {
 protected:
  std::shared_ptr<ZEPSettingRepository> Load(const char* name = "Printers") {
    return ZEPMakeLayeredSettingRepository(name, ZEPMakeSettingStorage());
  }

  TemporaryDirectory _temporary;
  std::string _level0 = _temporary.Sub("level0");
  std::string _level1 = _temporary.Sub("level1");
  std::string _user = _temporary.Sub("user");
  zeptesting::ScopedEnvironment _userPath{"ZEPUserSettingPath", _user};
  // An empty entry and a trailing ':' name no directory.
  zeptesting::ScopedEnvironment _reference{"ZEPReferenceSettingPath",
                                           _level0 + "::" + _level1 + ":"};
  zeptesting::ScopedEnvironment _mode{"ZEPSettingAdministrationMode", std::nullopt};
  // The user's copies of the levels, apart from the real cache.
  std::string _copies = _temporary.Sub("cache");
  zeptesting::ScopedEnvironment _cache{"XDG_CACHE_HOME", _copies};

  // The levels' directories exist, as a site's shares do.
  void SetUp() override {
    ASSERT_EQ(0, mkdir(_level0.c_str(), 0755));
    ASSERT_EQ(0, mkdir(_level1.c_str(), 0755));
  }
};

TEST_F(Administration, PrecedenceLocksAndInformation) {
  int index = 0;
  for (const AdminCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Case" + std::to_string(index++);
    WriteRepositoryFile(_level0, name, Layer(c.level0));
    WriteRepositoryFile(_level1, name, Layer(c.level1));
    WriteRepositoryFile(_user, name, Layer(c.user));
    auto repository = Load(name.c_str());
    EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));

    if (c.visible) {
      EXPECT_EQ(std::vector<int>{*c.visible}, ReadIntegers(*repository, "K", 1));
    } else {
      EXPECT_EQ(std::nullopt, ReadIntegers(*repository, "K", 1));
    }
    ZEPSettingInfo info;
    EXPECT_EQ(c.infoResult, repository->GetInfo(nullptr, "K", &info, 0));
    EXPECT_EQ(c.origin, info.Origin);
    EXPECT_EQ(c.originLevel, info.OriginLevel);
    EXPECT_EQ(c.lockLevel != kNone ? 1 : 0, info.Locked);
    EXPECT_EQ(c.lockLevel, info.LockLevel);
    EXPECT_EQ(c.userModified, info.UserModified);

    const long expectedLock = c.userMayChange ? S_OK : E_ACCESSDENIED;
    EXPECT_EQ(expectedLock, repository->Lock(nullptr, "K"));
    EXPECT_EQ(expectedLock, repository->Unlock(nullptr, "K"));
    EXPECT_EQ(c.userMayChange ? 1 : 0, WriteIntegers(*repository, "K", {7}));
    if (c.userMayChange) {
      EXPECT_EQ(std::vector<int>{7}, ReadIntegers(*repository, "K", 1));
    } else if (c.visible) {
      EXPECT_EQ(std::vector<int>{*c.visible}, ReadIntegers(*repository, "K", 1));
    }
    // A refused write left nothing to save: the user's file is unchanged.
    const std::string before = settingstest::ReadFileBytes(ZEPSQLiteSettingFilePath(_user, name));
    EXPECT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
    if (!c.userMayChange) {
      EXPECT_EQ(before, settingstest::ReadFileBytes(ZEPSQLiteSettingFilePath(_user, name)));
    }
  }
}

TEST_F(Administration, ResetShowsTheAdministratorsValueAgain) {
  WriteRepositoryFile(_level1, "Printers", {{"K", IntegerEntry({kLevel1})}});
  auto repository = Load();
  ASSERT_EQ(1, WriteIntegers(*repository, "K", {kUser}));
  EXPECT_EQ(std::vector<int>{kUser}, ReadIntegers(*repository, "K", 1));
  ASSERT_EQ(S_OK, repository->ResetToAdminValues(nullptr, nullptr, 0));
  EXPECT_EQ(std::vector<int>{kLevel1}, ReadIntegers(*repository, "K", 1));
  ZEPSettingInfo info;
  EXPECT_EQ(ZEP_S_ADMIN_VALUE, repository->GetInfo(nullptr, "K", &info, 0));
  EXPECT_EQ(0, info.UserModified);
}

TEST_F(Administration, TheAdministrationModeWritesLevelZero) {
  WriteRepositoryFile(_level1, "Printers", {{"Lower", IntegerEntry({kLevel1}, true)}});
  {
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
    auto admin = Load();
    EXPECT_EQ(std::vector<int>{kLevel1}, ReadIntegers(*admin, "Lower", 1));
    // A less authoritative level's lock does not bind level 0.
    EXPECT_EQ(1, WriteIntegers(*admin, "Lower", {kLevel0}));
    ASSERT_EQ(1, WriteIntegers(*admin, "K", {kLevel0}));
    ASSERT_EQ(S_OK, admin->Lock(nullptr, "K"));
    ZEPSettingInfo info;
    EXPECT_EQ(ZEP_S_ADMIN_VALUE, admin->GetInfo(nullptr, "K", &info, 0));
    EXPECT_EQ(ZEPSettingOriginAdmin, info.Origin);
    EXPECT_EQ(0, info.OriginLevel);
    EXPECT_EQ(0, info.LockLevel);
    // Level 0's values are the administrator's, no user's change.
    EXPECT_EQ(0, info.UserModified);
    ASSERT_EQ(S_OK, admin->Commit(nullptr, 1));
  }
  EXPECT_EQ(~0u, settingstest::FileMode(ZEPSQLiteSettingFilePath(_user, "Printers")));
  // Published for every user to read; nothing left beside it.
  EXPECT_EQ(0644u, settingstest::FileMode(ZEPSQLiteSettingFilePath(_level0, "Printers")));
  EXPECT_EQ(~0u, settingstest::FileMode(ZEPSettingStorage().LockFilePath(_level0, "Printers")));
  EXPECT_EQ(~0u, settingstest::FileMode(ZEPSQLiteSettingFilePath(_level0, "Printers") + ".new"));

  auto user = Load();
  EXPECT_EQ(std::vector<int>{kLevel0}, ReadIntegers(*user, "K", 1));
  EXPECT_EQ(0, WriteIntegers(*user, "K", {kUser}));
  EXPECT_EQ(E_ACCESSDENIED, user->Unlock(nullptr, "K"));
  // Level 0's unlocked value for "Lower" does not beat level 1's lock.
  EXPECT_EQ(std::vector<int>{kLevel1}, ReadIntegers(*user, "Lower", 1));
}

TEST_F(Administration, TheAdministrationModeNeedsAReferenceDirectory) {
  zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
  zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", std::nullopt);
  auto admin = Load();
  // Its own code, which blames no user directory.
  EXPECT_EQ(ZEP_E_NO_ADMINISTRATION_DIRECTORY, ZEPSettingRepositoryLoadResultOf(*admin));
  ASSERT_EQ(1, WriteIntegers(*admin, "K", {1}));
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*admin, "K", 1));
  EXPECT_EQ(ZEP_E_NO_ADMINISTRATION_DIRECTORY, admin->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(~0u, settingstest::FileMode(ZEPSQLiteSettingFilePath(_user, "Printers")));
}

// Only "0" and "1" (or nothing) are modes; anything else never writes the
// user's file in place of the administrator's.
TEST_F(Administration, AModeOtherThanZeroOrOneIsRefused) {
  for (const char* value : {"yes", "2", "1 ", "true", "01"}) {
    SCOPED_TRACE(value);
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", value);
    auto repository = Load();
    EXPECT_EQ(ZEP_E_BAD_ADMINISTRATION_MODE, ZEPSettingRepositoryLoadResultOf(*repository));
    ASSERT_EQ(1, WriteIntegers(*repository, "K", {1}));
    EXPECT_EQ(ZEP_E_BAD_ADMINISTRATION_MODE, repository->SaveRepository(nullptr, nullptr));
    EXPECT_EQ(~0u, settingstest::FileMode(ZEPSQLiteSettingFilePath(_user, "Printers")));
    EXPECT_EQ(~0u, settingstest::FileMode(ZEPSQLiteSettingFilePath(_level0, "Printers")));
  }
  for (const char* value : {"0", ""}) {
    SCOPED_TRACE(value);
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", value);
    EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*Load()));
  }
}

// A level that cannot be read and has no copy: the others still apply, and
// nothing of the user's changes, since that level's locks cannot be checked.
TEST_F(Administration, ABrokenLevelWithoutACopyIsReportedAndRefusesChanges) {
  const std::string level0File = ZEPSQLiteSettingFilePath(_level0, "Printers");
  settingstest::WriteFileBytes(level0File, "broken");
  WriteRepositoryFile(_level1, "Printers", {{"K", IntegerEntry({kLevel1}, true)}});
  WriteRepositoryFile(_user, "Printers", {{"Old", IntegerEntry({kUser})}});
  auto repository = Load();
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
  const auto layers = ZEPSettingRepositoryLayersOf(*repository);
  ASSERT_EQ(3u, layers.size());  // two levels and the user's file
  EXPECT_EQ(ZEPSettingLevelSource::Unavailable, layers[0].source);
  EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT, layers[0].problem);
  EXPECT_EQ(level0File, layers[0].problemFile);
  EXPECT_EQ(ZEPSettingLevelSource::File, layers[1].source);
  EXPECT_TRUE(layers[2].own);
  EXPECT_EQ(std::vector<int>{kLevel1}, ReadIntegers(*repository, "K", 1));
  EXPECT_EQ(0, WriteIntegers(*repository, "Mine", {kUser}));
  EXPECT_EQ(ZEP_E_LEVEL_UNAVAILABLE, repository->Lock(nullptr, "Mine"));
  // Not even a reset of the user's own values is saved.
  const std::string userBytes =
      settingstest::ReadFileBytes(ZEPSQLiteSettingFilePath(_user, "Printers"));
  ASSERT_EQ(S_OK, repository->ResetToAdminValues(nullptr, nullptr, 0));
  EXPECT_EQ(ZEP_E_LEVEL_UNAVAILABLE, repository->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(userBytes, settingstest::ReadFileBytes(ZEPSQLiteSettingFilePath(_user, "Printers")));
  EXPECT_EQ("broken", settingstest::ReadFileBytes(level0File));
}

// The last copy of a level read whole serves when its file cannot be read:
// damaged, removed, or its directory gone.
TEST_F(Administration, ALevelThatCannotBeReadIsServedFromItsLastCopy) {
  const std::string level0File = ZEPSQLiteSettingFilePath(_level0, "Printers");
  WriteRepositoryFile(_level0, "Printers", {{"K", IntegerEntry({kLevel0}, true)}});
  {
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
    auto admin = Load();
    ASSERT_EQ(1, WriteIntegers(*admin, "Published", {kLevel0}));
    ASSERT_EQ(S_OK, admin->SaveRepository(nullptr, nullptr));  // version 1
  }
  const auto first = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
  ASSERT_EQ(std::vector<int>{kLevel0}, ReadIntegers(*first, "K", 1));

  const struct {
    const char* name;
    std::function<void()> breakLevel;
    HRESULT problem;
  } cases[] = {
      {"damaged", [&] { settingstest::WriteFileBytes(level0File, "broken"); },
       ZEP_E_REPOSITORY_CORRUPT},
      {"removed", [&] { std::remove(level0File.c_str()); }, S_FALSE},
      {"its directory gone", [&] { std::filesystem::remove_all(_level0); }, ZEP_E_REPOSITORY_READ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakLevel();
    ZEPSettingLevelRead read;
    ZEPSettingLayerContent content;
    ASSERT_EQ(S_OK, ZEPMakeSettingStorage()->ReadLevel(_level0, "Printers", _copies + "/zep/levels",
                                                       &content, &read));
    EXPECT_EQ(ZEPSettingLevelSource::Copy, read.source);
    EXPECT_EQ(c.problem, read.problem);
    EXPECT_EQ(2, read.record.version);  // the file's first save, then the publish
    EXPECT_FALSE(read.copiedAt.empty());
    EXPECT_EQ((ZEPSettingLayerContent{{"K", IntegerEntry({kLevel0}, true)},
                                      {"Published", IntegerEntry({kLevel0})}}),
              content);
    // The copy's locks still bind the user, who may change the rest.
    auto repository = Load();
    EXPECT_EQ(std::vector<int>{kLevel0}, ReadIntegers(*repository, "K", 1));
    EXPECT_EQ(0, WriteIntegers(*repository, "K", {kUser}));
    EXPECT_EQ(1, WriteIntegers(*repository, "Mine", {kUser}));
    EXPECT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  }
}

// An administrator of level 1 publishes it under level 0's locks, as a user
// changes their own settings under every level's: what level 0 locks is
// refused, the rest publishes level 1 alone.
TEST_F(Administration, ALevelBelowZeroIsAdministeredUnderTheLocksAboveIt) {
  WriteRepositoryFile(_level0, "Printers", {{"K", IntegerEntry({kLevel0}, true)}});
  const std::string level0Bytes =
      settingstest::ReadFileBytes(ZEPSQLiteSettingFilePath(_level0, "Printers"));
  {
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
    zeptesting::ScopedEnvironment level("ZEPSettingAdministrationLevel", "1");
    auto admin = Load();
    EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*admin));
    const auto layers = ZEPSettingRepositoryLayersOf(*admin);
    ASSERT_EQ(2u, layers.size());
    EXPECT_FALSE(layers[0].own);
    EXPECT_TRUE(layers[1].own);
    EXPECT_EQ(1, layers[1].level);
    EXPECT_EQ(0, WriteIntegers(*admin, "K", {kLevel1}));
    EXPECT_EQ(E_ACCESSDENIED, admin->Lock(nullptr, "K"));
    ASSERT_EQ(1, WriteIntegers(*admin, "M", {kLevel1}));
    ASSERT_EQ(S_OK, admin->Lock(nullptr, "M"));
    ZEPSettingInfo info;
    EXPECT_EQ(ZEP_S_ADMIN_VALUE, admin->GetInfo(nullptr, "K", &info, 0));
    EXPECT_EQ(0, info.LockLevel);
    ASSERT_EQ(S_OK, admin->Commit(nullptr, 1));
  }
  EXPECT_EQ(level0Bytes,
            settingstest::ReadFileBytes(ZEPSQLiteSettingFilePath(_level0, "Printers")));
  auto user = Load();
  EXPECT_EQ(std::vector<int>{kLevel0}, ReadIntegers(*user, "K", 1));
  EXPECT_EQ(std::vector<int>{kLevel1}, ReadIntegers(*user, "M", 1));
  EXPECT_EQ(0, WriteIntegers(*user, "M", {kUser}));

  // A level that is not one of the directories, or not a number, refuses
  // every save: a typo never publishes another level.
  for (const char* value : {"2", "x", "-1", "1 ", "9999999"}) {
    SCOPED_TRACE(value);
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
    zeptesting::ScopedEnvironment level("ZEPSettingAdministrationLevel", value);
    auto admin = Load();
    EXPECT_EQ(ZEP_E_BAD_ADMINISTRATION_LEVEL, ZEPSettingRepositoryLoadResultOf(*admin));
    ASSERT_EQ(1, WriteIntegers(*admin, "N", {1}));
    EXPECT_EQ(ZEP_E_BAD_ADMINISTRATION_LEVEL, admin->SaveRepository(nullptr, nullptr));
  }
}

// A level that cannot be read and has no copy: closed by default (above),
// open where ZEPLevelUnavailable says so for it. Open, the settings no level
// read locks change and save; the read levels' locks still refuse.
TEST_F(Administration, ALevelThatFailsOpenLetsTheUserChangeWhatNoReadLevelLocks) {
  const std::string level0File = ZEPSQLiteSettingFilePath(_level0, "Printers");
  settingstest::WriteFileBytes(level0File, "broken");
  WriteRepositoryFile(_level1, "Printers", {{"K", IntegerEntry({kLevel1}, true)}});
  const struct {
    const char* policy;
    bool open;
  } cases[] = {{"open", true},    {"open:closed", true}, {"closed:open", false},
               {"closed", false}, {"opne", false},       {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    zeptesting::ScopedEnvironment policy("ZEPLevelUnavailable", c.policy);
    auto repository = Load();
    const auto layers = ZEPSettingRepositoryLayersOf(*repository);
    EXPECT_EQ(ZEPSettingLevelSource::Unavailable, layers[0].source);
    EXPECT_EQ(c.open, layers[0].failsOpen);
    EXPECT_EQ(c.open ? 1 : 0, WriteIntegers(*repository, "Mine", {kUser}));
    EXPECT_EQ(0, WriteIntegers(*repository, "K", {kUser}));
    // Closed, nothing was written to save.
    EXPECT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
    const std::optional<std::vector<int>> mine =
        c.open ? std::optional<std::vector<int>>(std::vector<int>{kUser}) : std::nullopt;
    EXPECT_EQ(mine, ReadIntegers(*Load(), "Mine", 1));
    if (c.open) std::remove(ZEPSQLiteSettingFilePath(_user, "Printers").c_str());
    // The answers still say that level 0 was left out.
    ZEPSettingInfo info;
    repository->GetInfo(nullptr, "Mine", &info, 0);
    EXPECT_EQ(0, info.LevelLeftOut);
  }
}

// A lock carries the reason its administrator gave: kept with the level,
// told to every user by GetInfo, dropped with the lock. A reason that is
// not one short line of text is refused and changes nothing.
TEST_F(Administration, ALockCarriesItsReason) {
  {
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
    auto admin = Load();
    zeptesting::InstallRepository("Printers", admin);
    const std::string tooLong(ZEPSettingMaxLockReasonBytes + 1, 'x');
    for (const char* bad : {tooLong.c_str(), "two\nlines", "a\ttab", "\xC3", "\xC2\x85"}) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(E_INVALIDARG, ZEPSettingRepositorySetLockReason("Printers", bad));
    }
    ASSERT_EQ(S_OK, ZEPSettingRepositorySetLockReason("Printers", "ask the help desk, queue PRN"));
    ASSERT_EQ(1, WriteIntegers(*admin, "K", {kLevel0}));
    ASSERT_EQ(S_OK, admin->Lock(nullptr, "K"));
    ASSERT_EQ(S_OK, ZEPSettingRepositorySetLockReason("Printers", ""));
    ASSERT_EQ(S_OK, admin->Lock(nullptr, "Plain"));
    ASSERT_EQ(S_OK, admin->Commit(nullptr, 1));
    zeptesting::InstallRepository("Printers", nullptr);
  }
  auto user = Load();
  ZEPSettingInfo info;
  user->GetInfo(nullptr, "K", &info, 0);
  EXPECT_STREQ("ask the help desk, queue PRN", info.LockReason);
  user->GetInfo(nullptr, "Plain", &info, 0);
  EXPECT_EQ(1, info.Locked);
  EXPECT_STREQ("", info.LockReason);
  user->GetInfo(nullptr, "Unlocked", &info, 0);
  EXPECT_STREQ("", info.LockReason);
  {
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
    auto admin = Load();
    ASSERT_EQ(S_OK, admin->Unlock(nullptr, "K"));
    ASSERT_EQ(S_OK, admin->Lock(nullptr, "K"));  // again, with no reason
    ASSERT_EQ(S_OK, admin->Commit(nullptr, 1));
  }
  Load()->GetInfo(nullptr, "K", &info, 0);
  EXPECT_EQ(1, info.Locked);
  EXPECT_STREQ("", info.LockReason);
}

// What each layer holds, what this process sees and what the levels publish
// now: the user's own value apart, a lock's reason with its lock, and a level
// served from its copy told from the level as it is.
TEST_F(Administration, WhatEachLayerHoldsWhatThisProcessSeesAndWhatIsPublished) {
  WriteRepositoryFile(
      _level0, "Printers",
      {{"K", ZEPSettingEntry(ZEPSettingValue::OfIntegers({kLevel0}), true, "why")}});
  WriteRepositoryFile(_level1, "Printers", {{"M", IntegerEntry({kLevel1})}});
  WriteRepositoryFile(_user, "Printers",
                      {{"K", IntegerEntry({kUser})}, {"M", IntegerEntry({kUser}, true)}});
  auto repository = Load();
  zeptesting::InstallRepository("Printers", repository);
  const auto layers = ZEPSettingRepositoryLayerContents("Printers");
  ASSERT_EQ(3u, layers.size());
  EXPECT_EQ(IntegerEntry({kUser}), layers[2].at("K"));
  const ZEPSettingLayerContent seen = ZEPSettingRepositoryEffectiveContent("Printers");
  EXPECT_EQ(ZEPSettingEntry(ZEPSettingValue::OfIntegers({kLevel0}), true, "why"), seen.at("K"));
  // The user's own lock refuses nothing: not a lock of what is seen.
  EXPECT_EQ(IntegerEntry({kUser}), seen.at("M"));

  WriteRepositoryFile(_level1, "Printers", {{"M", IntegerEntry({kLevel1 + 10})}});
  ZEPSettingLayerContent published;
  std::vector<ZEPSettingLayerStatus> levels;
  ASSERT_EQ(S_OK, ZEPSettingRepositoryPublishedContent("Printers", &published, &levels));
  EXPECT_EQ((ZEPSettingLayerContent{
                {"K", ZEPSettingEntry(ZEPSettingValue::OfIntegers({kLevel0}), true, "why")},
                {"M", IntegerEntry({kLevel1 + 10})}}),
            published);
  ASSERT_EQ(2u, levels.size());
  EXPECT_EQ(ZEPSettingLevelSource::File, levels[1].source);
  zeptesting::InstallRepository("Printers", nullptr);
}

}  // namespace
