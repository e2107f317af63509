// The automation operations when memory runs out: the Nth nothrow allocation
// of a call fails, for N = 1, 2, ... until a call runs without a failure.
// Each failing call answers a failure and hands out nothing; nothing leaks
// (the sanitizer build checks at exit).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ZEPPrtAutomationTestSupport.h"
#include "ZEPTestingAllocationFailure.h"

namespace zepprtautomation {
namespace {

class AutomationAllocationTest : public AutomationTest {
 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    StoreSettings();
  }

  // What every attempt starts from, so that each sees the same settings
  // whatever the one before it changed.
  void StoreSettings() {
    Array directories({kUmlauts, kChinese});
    Array states({"Protect", "Free"});
    ASSERT_EQ(Automation()->SetPrinterDirectories(directories.Get(), states.Get()), S_OK);
    Array names({kEmoji, "Büro"});
    Array printers({"P1 P2", "甲"});
    ASSERT_EQ(Automation()->SetPrinterGroups(names.Get(), printers.Get()), S_OK);
    String path(kChinese);
    ASSERT_EQ(Automation()->put_NewPrinterDirectory(path.Get()), S_OK);
    ASSERT_EQ(Automation()->put_DriverConfigurationPath(path.Get()), S_OK);
  }

  // Runs `call` with the Nth allocation failing until it runs without a
  // failure; `handedOut` tells whether the call left something in its out
  // values, which it must not when it failed; `check`, when given, looks at
  // every call's result once the allocations work again. Answers how many
  // calls failed.
  int Sweep(const std::function<HRESULT()>& call, const std::function<bool()>& handedOut,
            const std::function<void()>& release, const std::function<void(HRESULT)>& check = {}) {
    int failedCalls = 0;
    for (long n = 1; n < 1000; ++n) {
      SCOPED_TRACE("failing allocation " + std::to_string(n));
      StoreSettings();
      zeptesting::FailNthNothrowAllocation(n);
      const HRESULT result = call();
      const bool failed = zeptesting::NothrowAllocationFailed();
      zeptesting::StopFailingNothrowAllocations();
      if (check) check(result);
      if (!failed) {
        EXPECT_GE(result, 0);
        release();
        return failedCalls;
      }
      ++failedCalls;
      if (result < 0) {
        EXPECT_FALSE(handedOut());
      }
      release();
    }
    ADD_FAILURE() << "the call never ran without a failure";
    return failedCalls;
  }
};

TEST_F(AutomationAllocationTest, ArrayGettersHandOutNothingWhenMemoryRunsOut) {
  for (auto getter : {&ZEPOLPrintersSettingAtt::get_PrinterDirectories,
                      &ZEPOLPrintersSettingAtt::get_PrinterDirectoryStates,
                      &ZEPOLPrintersSettingAtt::get_PrinterGroups,
                      &ZEPOLPrintersSettingAtt::get_PrinterGroupPrinters,
                      &ZEPOLPrintersSettingAtt::get_SettingNames}) {
    SAFEARRAY* array = nullptr;
    const int failed =
        Sweep([&] { return (Automation()->*getter)(&array); }, [&] { return array != nullptr; },
              [&] {
                FreeVariantSafeArray(array);
                array = nullptr;
              });
    EXPECT_GT(failed, 0);
  }
}

TEST_F(AutomationAllocationTest, StringGettersAndTriplesHandOutNothingWhenMemoryRunsOut) {
  for (auto getter : {&ZEPOLPrintersSettingAtt::get_NewPrinterDirectory,
                      &ZEPOLPrintersSettingAtt::get_DriverConfigurationPath,
                      &ZEPOLPrintersSettingAtt::get_RepositoryName}) {
    BSTR text = nullptr;
    EXPECT_GT(Sweep([&] { return (Automation()->*getter)(&text); }, [&] { return text != nullptr; },
                    [&] {
                      ZEPFreeString(text);
                      text = nullptr;
                    }),
              0);
  }
  BSTR origin = nullptr;
  BSTR lockLevel = nullptr;
  ZEPBoolean locked = 0;
  EXPECT_GT(Sweep([&] { return Automation()->GetPrinterGroupsInfo(&origin, &lockLevel, &locked); },
                  [&] { return origin != nullptr || lockLevel != nullptr || locked != 0; },
                  [&] {
                    ZEPFreeString(origin);
                    ZEPFreeString(lockLevel);
                    origin = lockLevel = nullptr;
                    locked = 0;
                  }),
            0);
}

// What the four settings read as, through the native interface, in one
// text.
std::string SettingsText(ZEPIPrtPrintersSettingAtt& settings) {
  std::string text;
  ZEPListValZEPUnicodeString first;
  ZEPListValZEPUnicodeString second;
  auto lists = [&](const char* name, long result) {
    text += std::string(name) + " " + std::to_string(result) + ":";
    for (const std::string& entry : TextsOf(first)) text += " [" + entry + "]";
    text += " /";
    for (const std::string& entry : TextsOf(second)) text += " [" + entry + "]";
    text += "\n";
  };
  lists("directories", settings.GetPrinterDirectories(first, second));
  lists("groups", settings.GetPrinterGroups(first, second));
  ZEPUnicodeString path;
  const long newDirectory = settings.GetNewPrinterDirectory(path);
  text += "new directory " + std::to_string(newDirectory) + ": [" + path.ConvertToChar() + "]\n";
  const long driverPath = settings.GetDriverConfigurationPath(path);
  text += "driver path " + std::to_string(driverPath) + ": [" + path.ConvertToChar() + "]\n";
  return text;
}

// A change run while an allocation fails either succeeds whole or fails and
// leaves every setting as it was; nothing leaks (the sanitizer build checks).
TEST_F(AutomationAllocationTest, ChangesEitherSucceedOrFailWithoutLeaking) {
  Array directories({kEmoji, kUmlauts});
  Array states({"Free", "Protect"});
  String group("Keller");
  String printers("P9");
  String directory("/srv/neu");
  const struct {
    const char* name;
    std::function<HRESULT()> run;
  } changes[] = {
      {"SetPrinterDirectories",
       [&] { return Automation()->SetPrinterDirectories(directories.Get(), states.Get()); }},
      {"AddPrinterDirectory",
       [&] { return Automation()->AddPrinterDirectory(directory.Get(), 1); }},
      {"SetPrinterGroup",
       [&] { return Automation()->SetPrinterGroup(group.Get(), printers.Get()); }},
      {"put_DriverConfigurationPath",
       [&] { return Automation()->put_DriverConfigurationPath(directory.Get()); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    StoreSettings();
    const std::string before = SettingsText(*Native());
    ASSERT_EQ(S_OK, change.run());
    const std::string after = SettingsText(*Native());
    ASSERT_NE(before, after) << "a change that changes nothing proves nothing here";
    const int failed = Sweep(
        change.run, [] { return false; }, [] {},
        [&](HRESULT result) {
          EXPECT_EQ(result < 0 ? before : after, SettingsText(*Native()))
              << "the change answered " << result;
        });
    EXPECT_GT(failed, 0);
  }
}

}  // namespace
}  // namespace zepprtautomation
