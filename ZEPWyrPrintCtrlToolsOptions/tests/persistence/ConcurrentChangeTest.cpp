// Two processes changing the same setting at the same moment, one its lock
// and the other its value, each from the copy it loaded before the other
// saved: both changes land, in either order of the saves.
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PersistenceFixture.h"
#include "PrinterSettingValues.h"

namespace prtpersistence {
namespace {

enum class Order { LockSavedFirst, ValueSavedFirst, Together };

struct Schedule {
  const char* name;
  Order order;
};

void PrintTo(const Schedule& schedule, std::ostream* os) { *os << schedule.name; }

class ConcurrentLockAndValue : public PersistenceTest,
                               public ::testing::WithParamInterface<Schedule> {};

constexpr int kRounds = 40;

SettingValue Directories(int round, const char* prefix) {
  return Lists({prefix + std::to_string(round)}, {"Protect"});
}

// Every key of the setting locked, with the values of `expected`.
void ExpectLockedValue(const ZEPSettingLayerContent& file, const SettingValue& expected) {
  for (const char* key : {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}) {
    auto entry = file.find(key);
    ASSERT_NE(file.end(), entry) << key;
    EXPECT_TRUE(entry->second.locked) << key << ": the lock was lost";
  }
  ASSERT_TRUE(file.at("PrintersDirsCount").value);
  EXPECT_EQ(std::vector<int>{static_cast<int>(expected.first.size())},
            file.at("PrintersDirsCount").value->integers);
  ASSERT_TRUE(file.at("PrintersDirs").value);
  EXPECT_EQ(expected.first, file.at("PrintersDirs").value->strings) << "the value was lost";
  ASSERT_TRUE(file.at("PrintersDirsState").value);
  EXPECT_EQ(expected.second, file.at("PrintersDirsState").value->strings);
}

TEST_P(ConcurrentLockAndValue, BothChangesLand) {
  const Order order = GetParam().order;
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    // An unlocked value to start from, saved by an earlier process.
    AsUser("start", [&](ComponentSession& session) {
      ASSERT_EQ(0, LockSetting(session.Settings(), kDirectories, 0));
      ASSERT_EQ(0, WriteSetting(session.Settings(), kDirectories, Directories(round, "/old/")));
      ASSERT_EQ(S_OK, session.Controller().Commit(1));
    });

    // Each child loads the file, then waits; both have loaded before either
    // changes anything, so each saves from a copy without the other's change.
    auto load = [] { return std::make_shared<ComponentSession>(); };
    std::shared_ptr<ComponentSession> session;
    SteppedChildProcess locker(
        "lock directories", [&] { session = load(); },
        [&] {
          ASSERT_TRUE(session->IsOpen());
          EXPECT_EQ(0, LockSetting(session->Settings(), kDirectories, 1));
          EXPECT_EQ(S_OK, session->Controller().Commit(1));
          session.reset();
        });
    SteppedChildProcess setter(
        "set directories", [&] { session = load(); },
        [&] {
          ASSERT_TRUE(session->IsOpen());
          EXPECT_EQ(0,
                    WriteSetting(session->Settings(), kDirectories, Directories(round, "/new/")));
          EXPECT_EQ(S_OK, session->Controller().Commit(1));
          session.reset();
        });
    locker.WaitUntilReady();
    setter.WaitUntilReady();
    switch (order) {
      case Order::LockSavedFirst:
        locker.Go();
        locker.Finish();
        setter.Go();
        setter.Finish();
        break;
      case Order::ValueSavedFirst:
        setter.Go();
        setter.Finish();
        locker.Go();
        locker.Finish();
        break;
      case Order::Together:
        locker.Go();
        setter.Go();
        locker.Finish();
        setter.Finish();
        break;
    }

    ZEPSettingLayerContent file;
    ASSERT_EQ(S_OK, ReadPrintersFile(_userDirectory, &file));
    ExpectLockedValue(file, Directories(round, "/new/"));
  }
}

INSTANTIATE_TEST_SUITE_P(Schedules, ConcurrentLockAndValue,
                         ::testing::Values(Schedule{"LockSavedFirst", Order::LockSavedFirst},
                                           Schedule{"ValueSavedFirst", Order::ValueSavedFirst},
                                           Schedule{"Together", Order::Together}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prtpersistence
