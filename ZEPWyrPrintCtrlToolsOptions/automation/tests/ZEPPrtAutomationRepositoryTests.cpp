// Repository operations and the operations that name a setting.
#include <gtest/gtest.h>

#include <filesystem>

#include "ZEPPrtAutomationTestSupport.h"

namespace zepprtautomation {
namespace {

using AutomationRepositoryTest = AutomationTest;

TEST_F(AutomationRepositoryTest, NamesTheRepositoryTheSettingsAndTheirKeys) {
  String repository;
  ASSERT_EQ(Automation()->get_RepositoryName(repository.Out()), S_OK);
  EXPECT_EQ(repository.Text(), "Printers");

  Array names;
  ASSERT_EQ(Automation()->get_SettingNames(names.Out()), S_OK);
  // Comparing whole vectors checks the order of the names as well as their presence.
  EXPECT_EQ(names.Texts(), (std::vector<std::string>{"PrinterDirectories", "NewPrinterDirectory",
                                                     "DriverConfigurationPath", "PrinterGroups"}));

  const struct {
    const char* setting;
    std::vector<std::string> keys;
  } cases[] = {
      {"PrinterDirectories", {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}},
      {"NewPrinterDirectory", {"AddPrintersDir"}},
      {"DriverConfigurationPath", {"DriverCfgPath"}},
      {"PrinterGroups", {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}},
  };
  // The names listed above are the ones GetSettingKeys takes; the keys it answers are a separate
  // set of names, which ResetToAdminValues takes.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.setting);
    String setting(row.setting);
    Array keys;
    ASSERT_EQ(Automation()->GetSettingKeys(setting.Get(), keys.Out()), S_OK);
    EXPECT_EQ(keys.Texts(), row.keys);
  }
}

// The commit between the two writes is what separates them: the rollback drops the emoji text,
// written after it, and the Chinese text, written before it, is read back.
TEST_F(AutomationRepositoryTest, RollsBackToTheLastCommit) {
  String committed(kChinese);
  ASSERT_EQ(Automation()->put_NewPrinterDirectory(committed.Get()), S_OK);
  ASSERT_EQ(Automation()->Commit(0), S_OK);
  String dropped(kEmoji);
  ASSERT_EQ(Automation()->put_NewPrinterDirectory(dropped.Get()), S_OK);
  ASSERT_EQ(Automation()->Rollback(), S_OK);
  String read;
  ASSERT_EQ(Automation()->get_NewPrinterDirectory(read.Out()), S_OK);
  EXPECT_EQ(read.Text(), kChinese);
}

// With nothing stored, a path getter fails (the native interface then only
// offers its default), so a reset value reads as a failure that hands out
// nothing.
void ExpectNothingStored(ZEPOLPrintersSettingAtt* automation,
                         HRESULT (ZEPOLPrintersSettingAtt::*getter)(BSTR*)) {
  // A non-null marker, never a real string: a getter that failed without clearing its output would
  // leave 1 here and fail the second check.
  BSTR value = reinterpret_cast<BSTR>(1);
  EXPECT_EQ((automation->*getter)(&value), static_cast<HRESULT>(E_FAIL));
  EXPECT_EQ(value, nullptr);
}

// Goes from the narrowest reset to the widest. Both values are stored first, so each step can show
// what it removed, and the first step also what it left alone.
TEST_F(AutomationRepositoryTest, ResetsOneSettingOrEveryKey) {
  String directory(kUmlauts);
  String path(kChinese);
  ASSERT_EQ(Automation()->put_NewPrinterDirectory(directory.Get()), S_OK);
  ASSERT_EQ(Automation()->put_DriverConfigurationPath(path.Get()), S_OK);

  String setting("NewPrinterDirectory");
  ASSERT_EQ(Automation()->ResetSetting(setting.Get()), S_OK);
  // The reset value and the kept one are checked together, since a reset that cleared too much
  // would pass the first check alone.
  ExpectNothingStored(Automation(), &ZEPOLPrintersSettingAtt::get_NewPrinterDirectory);
  String kept;
  ASSERT_EQ(Automation()->get_DriverConfigurationPath(kept.Out()), S_OK);
  EXPECT_EQ(kept.Text(), kChinese);

  // A key names itself.
  Array keys({"DriverCfgPath"});
  ASSERT_EQ(Automation()->ResetToAdminValues(keys.Get()), S_OK);
  ExpectNothingStored(Automation(), &ZEPOLPrintersSettingAtt::get_DriverConfigurationPath);

  // A null array names every key.
  ASSERT_EQ(Automation()->put_NewPrinterDirectory(directory.Get()), S_OK);
  ASSERT_EQ(Automation()->put_DriverConfigurationPath(path.Get()), S_OK);
  // Both settings were written again just above, as the earlier steps had emptied them; otherwise
  // the checks below would pass without this call doing anything.
  ASSERT_EQ(Automation()->ResetToAdminValues(nullptr), S_OK);
  ExpectNothingStored(Automation(), &ZEPOLPrintersSettingAtt::get_NewPrinterDirectory);
  ExpectNothingStored(Automation(), &ZEPOLPrintersSettingAtt::get_DriverConfigurationPath);
}

// The names of the files in the settings directory that start with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& directory,
                                           const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // With a start position of 0, rfind can match only at the beginning of the name, so this is a
    // prefix test. Directories are left out even when their name matches.
    if (entry.is_regular_file() && name.rfind(prefix, 0) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

TEST_F(AutomationRepositoryTest, SavesIntoTheSettingsDirectory) {
  String directory(kEmoji);
  ASSERT_EQ(Automation()->put_NewPrinterDirectory(directory.Get()), S_OK);
  // Null and empty names both mean the repository's own file.
  ASSERT_EQ(Automation()->SaveRepository(nullptr), S_OK);
  String empty("");
  ASSERT_EQ(Automation()->SaveRepository(empty.Get()), S_OK);
  // One file after two saves shows that null and empty lead to the same file. This count must be
  // taken before the copy is saved: "PrintersCopy" also starts with "Printers" and would make it
  // 2.
  EXPECT_EQ(FilesStartingWith(SettingsDirectory(), "Printers").size(), 1u);
  String copy("PrintersCopy");
  ASSERT_EQ(Automation()->SaveRepository(copy.Get()), S_OK);
  EXPECT_EQ(FilesStartingWith(SettingsDirectory(), "PrintersCopy").size(), 1u);
}

TEST_F(AutomationRepositoryTest, LocksAndDescribesSettingsByName) {
  for (const char* setting :
       {"PrinterDirectories", "NewPrinterDirectory", "DriverConfigurationPath", "PrinterGroups"}) {
    SCOPED_TRACE(setting);
    String name(setting);
    ASSERT_EQ(Automation()->SetSettingLock(name.Get(), 1), S_OK);
    String origin;
    String lockLevel;
    // Starts at 0, so the 1 expected below has to come from the call.
    ZEPBoolean locked = 0;
    // Accepts any non-negative result, not just S_OK, because success codes other than S_OK are
    // also 0 or greater.
    EXPECT_GE(Automation()->GetSettingInfo(name.Get(), origin.Out(), lockLevel.Out(), &locked), 0);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(lockLevel.Text(), "user");
    // Unlocking before the next round keeps each setting's lock from being in force while the
    // others are tried.
    ASSERT_EQ(Automation()->SetSettingLock(name.Get(), 0), S_OK);
  }
}

}  // namespace
}  // namespace zepprtautomation
