// The printer settings under an administrator: values written in
// administration mode by an earlier process to the administration level's
// file, shown to the user unless the user has a value of its own, brought
// back by ResetToAdminValues, and kept against the user when locked.
#include <string>
#include <vector>

#include "PersistenceFixture.h"
#include "PrinterSettingValues.h"
#include "ZEPSettingRepository.h"

namespace prtpersistence {
namespace {

constexpr long kFail = static_cast<long>(E_FAIL);
// Value initialisation sets every result to 0, the code for success.
const SettingResults kAllSucceeded{};

// The three sets of values differ in every setting, so a value read back tells which level it came
// from. The accented and Japanese text and the empty second group must also survive the way
// through the file.
PrinterSettings AdministratorSettings() {
  return {Lists({"/admin/printers", "/admin/équipe"}, {"Protect", "Free"}), Path("/admin/new ✓"),
          Path("/admin/drivers.cfg"), Lists({"Accounting", "経理"}, {"acc1;acc2", ""})};
}

PrinterSettings UserSettings() {
  return {Lists({"/home/user/printers"}, {"Free"}), Path("/home/user/new"),
          Path("/home/user/drivers.cfg"), Lists({"Mine"}, {"desk"})};
}

// Written only in attempts that must be refused. If one of these values is ever read back, a
// refused write got through.
PrinterSettings LaterUserSettings() {
  return {Lists({"/later/printers"}, {"Protect"}), Path("/later/new"), Path("/later/drivers.cfg"),
          Lists({"Later"}, {"later1"})};
}

// Each setting's value from `administrator` where `fromAdministrator` says
// so, else from `user`.
PrinterSettings Mixed(const PrinterSettings& administrator, const PrinterSettings& user,
                      std::array<bool, kSettingCount> fromAdministrator) {
  // With kNewDirectoryAndGroups, {false, true, false, true}, the result has the administrator's
  // new directory and groups and the user's directories and driver configuration path.
  PrinterSettings mixed;
  for (Setting setting : kAllSettings)
    mixed[setting] = fromAdministrator[setting] ? administrator[setting] : user[setting];
  return mixed;
}

// Checks the codes as well as the values, so a getter that fails but leaves a plausible value
// behind is still caught.
void ExpectSettings(ComponentSession& session, const SettingResults& results,
                    const PrinterSettings& expected) {
  PrinterSettings read;
  EXPECT_EQ(results, ReadAll(session.Settings(), &read));
  EXPECT_EQ(expected, read);
}

// What DescribeSetting must report for one setting. The result is part of it: an administrator's
// value is announced by ZEP_S_ADMIN_VALUE, a user's own value by 0.
struct ExpectedInfo {
  long result;
  ZEPSettingOrigin origin;
  int originLevel;
  int lockLevel;  // ZEPSettingLevelNone: not locked
  int userModified;
};

// Level 0 is a real level, so "not locked" needs ZEPSettingLevelNone. The last two rows differ
// only in userModified, which stays 1 when the lock hides a value that the user has stored.
const ExpectedInfo kUserValue{0, ZEPSettingOriginUser, ZEPSettingLevelUser, ZEPSettingLevelNone, 1};
const ExpectedInfo kAdminValue{ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 0, ZEPSettingLevelNone, 0};
const ExpectedInfo kLockedAdminValue{ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 0, 0, 0};
const ExpectedInfo kLockedOverUserValue{ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 0, 0, 1};

void ExpectInfo(ComponentSession& session, Setting setting, const ExpectedInfo& expected) {
  SCOPED_TRACE(SettingName(setting));
  ZEPSettingInfo info;
  EXPECT_EQ(expected.result, DescribeSetting(session.Settings(), setting, &info));
  EXPECT_EQ(expected.origin, info.Origin);
  EXPECT_EQ(expected.originLevel, info.OriginLevel);
  // Whether the setting is locked follows from the lock level: level 0 expects 1,
  // ZEPSettingLevelNone expects 0.
  EXPECT_EQ(expected.lockLevel != ZEPSettingLevelNone ? 1 : 0, info.Locked);
  EXPECT_EQ(expected.lockLevel, info.LockLevel);
  EXPECT_EQ(expected.userModified, info.UserModified);
  EXPECT_STREQ(SettingName(setting), info.GetSettingName());
}

// `lock` is 1 to lock and 0 to unlock. Settings not named in `which` are left as they are, not
// unlocked.
void LockEach(ComponentSession& session, std::array<bool, kSettingCount> which,
              unsigned char lock) {
  for (Setting setting : kAllSettings) {
    SCOPED_TRACE(SettingName(setting));
    if (which[setting]) {
      EXPECT_EQ(0, LockSetting(session.Settings(), setting, lock));
    }
  }
}

// Indexed by Setting, so the places stand for the directories, the new directory, the driver
// configuration path and the groups, in that order.
constexpr std::array<bool, kSettingCount> kEvery{true, true, true, true};
// The new printer directory and the groups: one single-key and one list setting.
constexpr std::array<bool, kSettingCount> kNewDirectoryAndGroups{false, true, false, true};

class ComponentPersistenceAdministration : public PersistenceTest {
 protected:
  // An administrator's process writes the settings to the administration
  // level and locks those that `locked` names.
  void AdministratorWrites(std::array<bool, kSettingCount> locked) {
    // The first request fails because there is nothing to read yet, but the session can still be
    // used. The values are written before the locks are set, and the commit at the end is what
    // carries both to later processes.
    AsAdministrator("administrator", [&](ComponentSession& session) {
      // The administration level is still empty; the user's file takes no part.
      EXPECT_EQ(kFail, session.FirstRequestResult());
      EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), AdministratorSettings()));
      LockEach(session, locked, 1);
      // The administrator's own values are level 0's, not a user's change.
      for (Setting setting : kAllSettings)
        ExpectInfo(session, setting,
                   {ZEP_S_ADMIN_VALUE, ZEPSettingOriginAdmin, 0,
                    locked[setting] ? 0 : ZEPSettingLevelNone, 0});
      EXPECT_EQ(S_OK, session.Controller().Commit(1));
    });
    // Reads the file back outside the session, which shows that the commit reached the
    // administration directory.
    ZEPSettingLayerContent file;
    EXPECT_EQ(S_OK, ReadPrintersFile(_adminDirectory, &file));
  }

  // The result of the first request is not checked, since it depends on what the levels already
  // hold.
  void UserWritesAndSaves(const PrinterSettings& values) {
    AsUser("user writes", [&](ComponentSession& session) {
      EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), values));
      EXPECT_EQ(S_OK, session.Controller().Commit(1));
    });
  }
};

// One reset and its effect: `names` goes to ResetToAdminValues, and `reset` marks the settings
// that should show the administrator's value afterwards.
struct ResetCase {
  const char* name;
  std::vector<std::string> names;  // none: ResetToAdminValues(null, 0), every key
  std::array<bool, kSettingCount> reset;
};

// Three user processes for each case: one overrides every setting, one resets some of them, and
// one checks that the outcome was saved.
TEST_F(ComponentPersistenceAdministration, ResetToAdminValuesBringsBackTheAdministratorsValue) {
  // An empty array is all false, so nothing is locked and the user's overrides are accepted.
  AdministratorWrites({});
  const ResetCase cases[] = {
      {"a single-key and a list setting",
       {"NewPrinterDirectory", "PrinterGroups"},
       kNewDirectoryAndGroups},
      {"the directories", {"PrinterDirectories"}, {true, false, false, false}},
      {"the driver configuration path", {"DriverConfigurationPath"}, {false, false, true, false}},
      {"every key", {}, kEvery},
  };
  int index = 0;
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A user directory for each case keeps the overrides and resets of one case out of the next.
    // The administrator's file is shared, as the user sessions do not change it.
    const std::string directory = _temporary.Sub("case" + std::to_string(index++));
    AsUser(
        "user overrides",
        [&](ComponentSession& session) {
          // The administrator's values make every setting readable.
          EXPECT_EQ(0, session.FirstRequestResult());
          ExpectSettings(session, kAllSucceeded, AdministratorSettings());
          for (Setting setting : kAllSettings) ExpectInfo(session, setting, kAdminValue);
          EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), UserSettings()));
          EXPECT_EQ(S_OK, session.Controller().Commit(1));
        },
        directory);

    // For the first case the new directory and the groups return to the administrator's values,
    // while the directories and the driver configuration path stay the user's.
    const PrinterSettings afterReset = Mixed(AdministratorSettings(), UserSettings(), c.reset);
    AsUser(
        "user resets",
        [&](ComponentSession& session) {
          ExpectSettings(session, kAllSucceeded, UserSettings());
          for (Setting setting : kAllSettings) ExpectInfo(session, setting, kUserValue);
          // The call takes char pointers that are not const, so the names are copied. The pointers
          // refer to the strings in this copy, which must not be resized or destroyed before the
          // call returns.
          std::vector<std::string> names = c.names;
          std::vector<char*> pointers;
          for (std::string& name : names) pointers.push_back(name.data());
          EXPECT_EQ(S_OK, session.Controller().ResetToAdminValues(
                              pointers.empty() ? nullptr : pointers.data(),
                              static_cast<int>(pointers.size())));
          // The reset shows at once in the same session; the commit after it is needed for the
          // later process.
          ExpectSettings(session, kAllSucceeded, afterReset);
          EXPECT_EQ(S_OK, session.Controller().Commit(1));
        },
        directory);

    AsUser(
        "later process",
        [&](ComponentSession& session) {
          ExpectSettings(session, kAllSucceeded, afterReset);
          for (Setting setting : kAllSettings)
            ExpectInfo(session, setting, c.reset[setting] ? kAdminValue : kUserValue);
        },
        directory);
  }
}

// The user's values are saved before the administrator locks, because afterwards they could not be
// written. The lock must hide them without removing them.
TEST_F(ComponentPersistenceAdministration, ALockedAdministratorValueWinsAndRefusesTheUser) {
  UserWritesAndSaves(UserSettings());
  AdministratorWrites(kEvery);
  // A snapshot of the user's file, to be compared after the refused changes and their commit.
  ZEPSettingLayerContent userBefore;
  ASSERT_EQ(S_OK, ReadPrintersFile(_userDirectory, &userBefore));

  AsUser("user tries", [&](ComponentSession& session) {
    EXPECT_EQ(0, session.FirstRequestResult());
    ExpectSettings(session, kAllSucceeded, AdministratorSettings());
    for (Setting setting : kAllSettings) {
      SCOPED_TRACE(SettingName(setting));
      ZEPSettingInfo info;
      // Fetched before the attempts, because its bound operations are called further down.
      ASSERT_EQ(ZEP_S_ADMIN_VALUE, DescribeSetting(session.Settings(), setting, &info));
      // A refused write is reported as a general failure for both kinds of setting; the lock calls
      // below are the ones that tell them apart.
      EXPECT_EQ(kFail, WriteSetting(session.Settings(), setting, LaterUserSettings()[setting]));
      SettingValue value;
      EXPECT_EQ(0, ReadSetting(session.Settings(), setting, &value));
      EXPECT_EQ(AdministratorSettings()[setting], value);

      // Single-key settings pass the repository's refusal on; list settings
      // report any refusal among their keys as a failure.
      const long refused = IsListSetting(setting) ? kFail : static_cast<long>(E_ACCESSDENIED);
      EXPECT_EQ(refused, LockSetting(session.Settings(), setting, 0));
      // Locking again is refused just like unlocking: the user has no say over a setting locked at
      // the administration level.
      EXPECT_EQ(refused, LockSetting(session.Settings(), setting, 1));
      // The record's bound operations reach the same controller.
      EXPECT_EQ(refused, info.CallLockFunction(0));
      ZEPSettingInfo again;
      EXPECT_EQ(ZEP_S_ADMIN_VALUE, info.CallInfoFunction(&again));
      EXPECT_EQ(1, again.Locked);
      ExpectInfo(session, setting, kLockedOverUserValue);
    }
    ExpectSettings(session, kAllSucceeded, AdministratorSettings());
    // The commit succeeds although every change was refused, and it must not write any of them.
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
  });

  // The refused changes left the user's own file as it was.
  ZEPSettingLayerContent userAfter;
  ASSERT_EQ(S_OK, ReadPrintersFile(_userDirectory, &userAfter));
  EXPECT_TRUE(userBefore == userAfter);

  AsUser("later process", [&](ComponentSession& session) {
    ExpectSettings(session, kAllSucceeded, AdministratorSettings());
  });
}

TEST_F(ComponentPersistenceAdministration, OnlyTheLockedSettingsAreKeptFromTheUserUntilUnlocked) {
  AdministratorWrites(kNewDirectoryAndGroups);
  // Expected for as long as the locks last: the administrator's new directory and groups, the
  // user's other two.
  const PrinterSettings whileLocked =
      Mixed(AdministratorSettings(), UserSettings(), kNewDirectoryAndGroups);

  AsUser("user writes", [&](ComponentSession& session) {
    // The refusals do not stop the series: the driver configuration path is written although the
    // new directory before it was refused.
    EXPECT_EQ((SettingResults{0, kFail, 0, kFail}), WriteAll(session.Settings(), UserSettings()));
    ExpectSettings(session, kAllSucceeded, whileLocked);
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
  });
  AsUser("user reads", [&](ComponentSession& session) {
    ExpectSettings(session, kAllSucceeded, whileLocked);
    // The locked settings use kLockedAdminValue and not kLockedOverUserValue, since this user
    // never managed to store a value for them.
    for (Setting setting : kAllSettings)
      ExpectInfo(session, setting,
                 kNewDirectoryAndGroups[setting] ? kLockedAdminValue : kUserValue);
  });

  AsAdministrator("administrator unlocks", [&](ComponentSession& session) {
    EXPECT_EQ(0, session.FirstRequestResult());
    // Only the locks are taken away. The administrator's values stay in place, as the next user
    // session shows.
    LockEach(session, kNewDirectoryAndGroups, 0);
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
  });

  AsUser("user writes again", [&](ComponentSession& session) {
    // The refused writes stored nothing: the administrator's values show.
    ExpectSettings(session, kAllSucceeded, whileLocked);
    // Unlocked now, and not marked as modified by the user. Had the refused writes been kept
    // aside, they would show here.
    ExpectInfo(session, kNewPrinterDirectory, kAdminValue);
    ExpectInfo(session, kGroups, kAdminValue);
    EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), UserSettings()));
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
  });
  // With the locks gone the user's values win for all four settings, in a new process too.
  AsUser("later process", [&](ComponentSession& session) {
    ExpectSettings(session, kAllSucceeded, UserSettings());
  });
}

// Two users keep a group of their own under a level that locks the groups'
// printers alone. One of them tries a change the lock refuses; what that
// user's own layer held must come back exactly (their count and names, and
// their printers beneath the lock), so that the level's next publish reaches
// both users alike.
TEST_F(ComponentPersistenceAdministration, ARefusedListWriteGivesTheUserBackExactlyTheirOwnValues) {
  const SettingValue siteGroup = Lists({"site"}, {"p1"});
  const SettingValue twoSiteGroups = Lists({"g1", "g2"}, {"p1", "p2"});
  AsAdministrator("administrator publishes one group", [&](ComponentSession& session) {
    EXPECT_EQ(0, WriteSetting(session.Settings(), kGroups, siteGroup));
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
  });
  const std::string alice = _temporary.Sub("alice");
  const std::string bob = _temporary.Sub("bob");
  for (const std::string& user : {alice, bob}) {
    AsUser(
        "user stores a group of their own",
        [&](ComponentSession& session) {
          EXPECT_EQ(0, WriteSetting(session.Settings(), kGroups, Lists({"mine"}, {"own"})));
          EXPECT_EQ(S_OK, session.Controller().Commit(1));
        },
        user);
  }
  AsAdministrator("administrator locks the printers", [&](ComponentSession& session) {
    // One key of the setting: the component locks a setting's keys together.
    EXPECT_EQ(S_OK, ZEPAcquireSettingRepository("Printers")->Lock(nullptr, "PrintersNamesByGroup"));
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
  });
  ZEPSettingLayerContent aliceBefore;
  ASSERT_EQ(S_OK, ReadPrintersFile(alice, &aliceBefore));

  AsUser(
      "alice tries a change the lock refuses",
      [&](ComponentSession& session) {
        const SettingValue mine = Lists({"mine"}, {"p1"});
        SettingValue read;
        EXPECT_EQ(0, ReadSetting(session.Settings(), kGroups, &read));
        EXPECT_EQ(mine, read);
        EXPECT_EQ(kFail, WriteSetting(session.Settings(), kGroups, Lists({"x"}, {"y"})));
        EXPECT_EQ(0, ReadSetting(session.Settings(), kGroups, &read));
        EXPECT_EQ(mine, read);
        ZEPSettingInfo info;
        DescribeSetting(session.Settings(), kGroups, &info);
        EXPECT_EQ(ZEPSettingOriginUser, info.Origin);
        EXPECT_EQ(1, info.UserModified);
        EXPECT_EQ(S_OK, session.Controller().Commit(1));
      },
      alice);
  ZEPSettingLayerContent aliceAfter;
  ASSERT_EQ(S_OK, ReadPrintersFile(alice, &aliceAfter));
  for (const char* key : {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(1u, aliceBefore.count(key));
    ASSERT_EQ(1u, aliceAfter.count(key));
    EXPECT_TRUE(aliceBefore[key].value == aliceAfter[key].value);
  }

  AsAdministrator("administrator publishes two groups", [&](ComponentSession& session) {
    EXPECT_EQ(0, WriteSetting(session.Settings(), kGroups, twoSiteGroups));
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
  });
  // The user's own count and names, the level's printers beneath its lock:
  // the first of them, as for a user who never tried.
  for (const std::string& user : {bob, alice}) {
    SCOPED_TRACE(user);
    AsUser(
        "user reads",
        [&](ComponentSession& session) {
          SettingValue read;
          EXPECT_EQ(0, ReadSetting(session.Settings(), kGroups, &read));
          EXPECT_EQ(Lists({"mine"}, {"p1"}), read);
        },
        user);
  }
}

}  // namespace
}  // namespace prtpersistence
