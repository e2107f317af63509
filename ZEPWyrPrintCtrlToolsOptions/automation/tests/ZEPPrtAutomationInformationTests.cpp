// Information triples and locks, against repository answers chosen by the
// test.
#include <gtest/gtest.h>

#include "ZEPPrtAutomationTestSupport.h"

namespace zepprtautomation {
namespace {

using zeptesting::RepositoryOperation;
using zeptesting::ScriptedAnswer;

// Ties a setting's name to its own two operations and its repository keys, so that one test body
// covers all four settings.
struct SettingUnderTest {
  const char* name;
  // The key whose scripted answer decides what the setting's description says.
  const char* firstKey;
  // Pointers to members, so the table holds the operation alone and each test supplies the object.
  HRESULT (ZEPOLPrintersSettingAtt::*info)(BSTR*, BSTR*, ZEPBoolean*);
  HRESULT (ZEPOLPrintersSettingAtt::*lock)(ZEPBoolean);
  // Listed in the order in which the keys are expected to be locked.
  std::vector<std::string> keys;
};

// For the two list settings the count key comes first, so the description of the whole list rests
// on it.
const SettingUnderTest kSettings[] = {
    {"PrinterDirectories",
     "PrintersDirsCount",
     &ZEPOLPrintersSettingAtt::GetPrinterDirectoriesInfo,
     &ZEPOLPrintersSettingAtt::SetPrinterDirectoriesLock,
     {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}},
    {"NewPrinterDirectory",
     "AddPrintersDir",
     &ZEPOLPrintersSettingAtt::GetNewPrinterDirectoryInfo,
     &ZEPOLPrintersSettingAtt::SetNewPrinterDirectoryLock,
     {"AddPrintersDir"}},
    {"DriverConfigurationPath",
     "DriverCfgPath",
     &ZEPOLPrintersSettingAtt::GetDriverConfigurationPathInfo,
     &ZEPOLPrintersSettingAtt::SetDriverConfigurationPathLock,
     {"DriverCfgPath"}},
    {"PrinterGroups",
     "PrintersGroupsCount",
     &ZEPOLPrintersSettingAtt::GetPrinterGroupsInfo,
     &ZEPOLPrintersSettingAtt::SetPrinterGroupsLock,
     {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}},
};

using AutomationInformationTest = ScriptedAutomationTest;

TEST_F(AutomationInformationTest, DescribesWhereEachValueComesFromAndWhetherItIsLocked) {
  // The scripted repository reports administration level 0 for an
  // administrator's value and for every lock it reports.
  const struct {
    ZEPSettingOrigin origin;
    int locked;
    // Serves twice: the repository is scripted to answer it and the automation call must return
    // it. The default and administrator codes are successes that say more than S_OK and must not
    // be flattened to it.
    long result;
    const char* originText;
    const char* lockLevelText;
  } cases[] = {
      {ZEPSettingOriginDefault, 0, ZEP_S_DEFAULT_VALUE, "default", ""},
      {ZEPSettingOriginAdmin, 0, ZEP_S_ADMIN_VALUE, "administration level 0", ""},
      {ZEPSettingOriginAdmin, 1, ZEP_S_ADMIN_VALUE, "administration level 0",
       "administration level 0"},
      {ZEPSettingOriginUser, 0, 0, "user", ""},
      {ZEPSettingOriginUser, 1, 0, "user", "administration level 0"},
  };
  for (const SettingUnderTest& setting : kSettings) {
    for (const auto& row : cases) {
      SCOPED_TRACE(std::string(setting.name) + " " + row.originText + " locked " +
                   std::to_string(row.locked));
      ScriptedAnswer answer;
      answer.result = row.result;
      answer.origin = row.origin;
      answer.locked = row.locked;
      // Only the first key is scripted, and anew for each row, so the answer for this row takes
      // the place of the previous one.
      Repository().Script(RepositoryOperation::GetInfo, setting.firstKey, answer);

      String origin;
      String lockLevel;
      // 7 is neither locked nor unlocked, so a value left unwritten fails both kinds of row.
      ZEPBoolean locked = 7;
      // The parentheses are needed because a call binds tighter than the member pointer operator.
      EXPECT_EQ((Automation()->*setting.info)(origin.Out(), lockLevel.Out(), &locked), row.result);
      EXPECT_EQ(origin.Text(), row.originText);
      EXPECT_EQ(lockLevel.Text(), row.lockLevelText);
      EXPECT_EQ(locked, row.locked);

      // By name the same.
      String name(setting.name);
      // Separate outputs, so the results of the first call cannot hide one that the lookup by name
      // failed to write.
      String byNameOrigin;
      String byNameLockLevel;
      ZEPBoolean byNameLocked = 7;
      EXPECT_EQ(Automation()->GetSettingInfo(name.Get(), byNameOrigin.Out(), byNameLockLevel.Out(),
                                             &byNameLocked),
                row.result);
      EXPECT_EQ(byNameOrigin.Text(), row.originText);
      EXPECT_EQ(byNameLockLevel.Text(), row.lockLevelText);
      EXPECT_EQ(byNameLocked, row.locked);
    }
  }
}

TEST_F(AutomationInformationTest, AFailedDescriptionHandsOutNothing) {
  for (const SettingUnderTest& setting : kSettings) {
    SCOPED_TRACE(setting.name);
    // The repository's own error code has to reach the caller unchanged, with all three outputs
    // cleared.
    Repository().Script(RepositoryOperation::GetInfo, setting.firstKey, E_ACCESSDENIED);
    BSTR origin = reinterpret_cast<BSTR>(1);
    BSTR lockLevel = reinterpret_cast<BSTR>(1);
    ZEPBoolean locked = 1;
    EXPECT_EQ((Automation()->*setting.info)(&origin, &lockLevel, &locked), E_ACCESSDENIED);
    EXPECT_EQ(origin, nullptr);
    EXPECT_EQ(lockLevel, nullptr);
    EXPECT_EQ(locked, 0);
  }
}

TEST_F(AutomationInformationTest, LocksAndUnlocksEveryKeyOfTheSetting) {
  for (const SettingUnderTest& setting : kSettings) {
    // Any nonzero flag locks, which 2 shows. The order puts the unlock after a lock, so there is
    // something to release, and then locks again.
    for (ZEPBoolean flag : {ZEPBoolean{1}, ZEPBoolean{0}, ZEPBoolean{2}}) {
      SCOPED_TRACE(std::string(setting.name) + " flag " + std::to_string(flag));
      // Forgets the calls of earlier rounds, so the keys collected below come from this one
      // operation.
      Repository().ClearCalls();
      ASSERT_EQ((Automation()->*setting.lock)(flag), S_OK);
      const RepositoryOperation expected =
          flag != 0 ? RepositoryOperation::Lock : RepositoryOperation::Unlock;
      std::vector<std::string> keys;
      for (const zeptesting::RepositoryCall& call : Repository().Calls(expected)) {
        keys.push_back(call.key);
      }
      // Compares order and number as well: a key that is skipped, repeated or taken out of turn
      // fails.
      EXPECT_EQ(keys, setting.keys);
      for (const std::string& key : setting.keys) {
        // The recorded calls show what was asked for; this shows the state the repository ended up
        // in.
        EXPECT_EQ(Repository().IsLocked(key), flag != 0) << key;
      }
    }
  }
}

TEST_F(AutomationInformationTest, PassesLockFailuresOnAsTheNativeInterfaceReportsThem) {
  Repository().Script(RepositoryOperation::Lock, "AddPrintersDir", E_ACCESSDENIED);
  // The middle one of the group setting's three keys, so the failure comes after the count key has
  // been handled.
  Repository().Script(RepositoryOperation::Lock, "PrintersGroupsNames", E_ACCESSDENIED);
  // A single key's code comes through unchanged; a list setting's is the
  // native interface's own failure.
  EXPECT_EQ(Automation()->SetNewPrinterDirectoryLock(1), E_ACCESSDENIED);
  String groups("PrinterGroups");
  EXPECT_EQ(Automation()->SetSettingLock(groups.Get(), 1), static_cast<HRESULT>(E_FAIL));
}

// A stored "Version" below 1 makes every native getter fail: the automation
// getters then hand out nothing.
TEST_F(AutomationInformationTest, FailingGettersHandOutNothing) {
  // 0 is the largest whole number below the accepted minimum of 1.
  Repository().StoreIntegers("Version", {0});
  // Both paths have stored values, so a null result below comes from the failing version and not
  // from a missing value.
  Repository().StoreStrings("AddPrintersDir", {kUmlauts});
  Repository().StoreStrings("DriverCfgPath", {kChinese});
  // The getters in one list must share a signature for the type to be deduced; those that hand out
  // strings therefore have a loop of their own.
  for (auto getter : {&ZEPOLPrintersSettingAtt::get_PrinterDirectories,
                      &ZEPOLPrintersSettingAtt::get_PrinterDirectoryStates,
                      &ZEPOLPrintersSettingAtt::get_PrinterGroups,
                      &ZEPOLPrintersSettingAtt::get_PrinterGroupPrinters}) {
    SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ((Automation()->*getter)(&array), static_cast<HRESULT>(E_FAIL));
    EXPECT_EQ(array, nullptr);
  }
  for (auto getter : {&ZEPOLPrintersSettingAtt::get_NewPrinterDirectory,
                      &ZEPOLPrintersSettingAtt::get_DriverConfigurationPath}) {
    BSTR path = reinterpret_cast<BSTR>(1);
    EXPECT_EQ((Automation()->*getter)(&path), static_cast<HRESULT>(E_FAIL));
    EXPECT_EQ(path, nullptr);
  }
  // No directory or group is stored under this text, yet the calls answer E_FAIL and not
  // E_INVALIDARG: the failed read is reported before the name matters.
  String directory(kUmlauts);
  std::int32_t value = 5;
  EXPECT_EQ(Automation()->GetPrinterDirectoryState(directory.Ref(), &value),
            static_cast<HRESULT>(E_FAIL));
  EXPECT_EQ(value, 0);
  // Set again, because the call before has already left it at 0.
  value = 5;
  EXPECT_EQ(Automation()->GetPrinterGroupPrinterCount(directory.Ref(), &value),
            static_cast<HRESULT>(E_FAIL));
  EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace zepprtautomation
