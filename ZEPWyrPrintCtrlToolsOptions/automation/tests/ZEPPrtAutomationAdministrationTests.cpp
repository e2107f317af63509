// Information triples against real administration levels: an administrator
// process stores and locks a setting in the reference directory, then a user
// process describes it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "ZEPISysSettingController.h"
#include "ZEPPrtAutomationTestSupport.h"
#include "ZEPPrtPrintersSettingCtrl.h"

namespace zepprtautomation {
namespace {

// A failed first request is repeated once; null means that both failed. The cast through void*
// adjusts nothing, so it relies on the controller having answered with the very interface that was
// asked for. Callers release the result.
ZEPOLPrintersSettingAtt* AutomationOfTheController() {
  ZEPBaseUnknown* answered = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPOLPrintersSettingAtt, &answered) != 0) {
    answered = nullptr;
    if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPOLPrintersSettingAtt, &answered) != 0) {
      return nullptr;
    }
  }
  return static_cast<ZEPOLPrintersSettingAtt*>(static_cast<void*>(answered));
}

// In a child process: as the administrator, stores and locks the printer
// groups in the reference directory's file. Exits 0 when all went well.
[[noreturn]] void StoreLockedGroupsAsAdministrator() {
  // Set in the child only, so the parent's environment does not change and it goes on as the user.
  zeptesting::SetEnvironment("ZEPSettingAdministrationMode", "1");
  ZEPOLPrintersSettingAtt* automation = AutomationOfTheController();
  int failures = automation == nullptr ? 1 : 0;
  if (automation != nullptr) {
    Array names({kChinese});
    Array printers({"甲, 乙"});
    // Each comparison adds 1 when a step fails, and later steps still run; the exit code only
    // tells whether all of them succeeded.
    failures += automation->SetPrinterGroups(names.Get(), printers.Get()) != S_OK;
    failures += automation->SetPrinterGroupsLock(1) != S_OK;
    failures += automation->Commit(1) != S_OK;
    automation->Release();
  }
  // _exit ends the child without running exit handlers or destroying its copies of the test's
  // objects, and keeps it from going on with the parent's tests.
  _exit(failures == 0 ? 0 : 1);
}

TEST(AutomationAdministration, DescribesAnAdministratorsLockedValue) {
  const zeptesting::TemporaryDirectory user("zepprtautomation-user");
  const zeptesting::TemporaryDirectory reference("zepprtautomation-level");
  // Created before the fork, so that parent and child work with the same two directories.
  const zeptesting::ScopedSettingsEnvironment environment(user.Path(), reference.Path());

  const pid_t administrator = fork();
  ASSERT_GE(administrator, 0);
  if (administrator == 0) {
    StoreLockedGroupsAsAdministrator();
  }
  // Waiting here ensures the administrator's commit is over before the user process asks for its
  // controller. WEXITSTATUS means something only after a normal exit, hence the WIFEXITED check.
  int status = 0;
  ASSERT_EQ(waitpid(administrator, &status, 0), administrator);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ZEPOLPrintersSettingAtt* automation = AutomationOfTheController();
  ASSERT_NE(automation, nullptr);
  String directory(kEmoji);
  ASSERT_EQ(automation->put_NewPrinterDirectory(directory.Get()), S_OK);

  // One row for each origin: the groups come from the administrator, the new directory was just
  // set by the user, and the driver path was never set. The expected result code differs with the
  // origin too.
  const struct {
    HRESULT (ZEPOLPrintersSettingAtt::*info)(BSTR*, BSTR*, ZEPBoolean*);
    const char* what;
    HRESULT result;
    const char* origin;
    const char* lockLevel;
    ZEPBoolean locked;
  } cases[] = {
      {&ZEPOLPrintersSettingAtt::GetPrinterGroupsInfo, "groups", ZEP_S_ADMIN_VALUE,
       "administration level 0", "administration level 0", 1},
      {&ZEPOLPrintersSettingAtt::GetNewPrinterDirectoryInfo, "new directory", S_OK, "user", "", 0},
      {&ZEPOLPrintersSettingAtt::GetDriverConfigurationPathInfo, "driver path", ZEP_S_DEFAULT_VALUE,
       "default", "", 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    String origin;
    String lockLevel;
    // 7 is neither expected value, so a call that leaves `locked` unwritten fails the comparison.
    ZEPBoolean locked = 7;
    EXPECT_EQ((automation->*row.info)(origin.Out(), lockLevel.Out(), &locked), row.result);
    EXPECT_EQ(origin.Text(), row.origin);
    EXPECT_EQ(lockLevel.Text(), row.lockLevel);
    EXPECT_EQ(locked, row.locked);
  }

  // The user can neither unlock nor change the administrator's groups.
  EXPECT_EQ(automation->SetPrinterGroupsLock(0), static_cast<HRESULT>(E_FAIL));
  String group("Büro");
  String printers("P1");
  EXPECT_EQ(automation->SetPrinterGroup(group.Get(), printers.Get()), static_cast<HRESULT>(E_FAIL));
  // Reads the groups back to show that the refused change left no trace: "Büro" must not appear
  // beside the administrator's entry.
  Array names;
  ASSERT_EQ(automation->get_PrinterGroups(names.Out()), S_OK);
  EXPECT_EQ(names.Texts(), std::vector<std::string>{kChinese});
  automation->Release();
}

}  // namespace
}  // namespace zepprtautomation
